#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QV_BUILD_DIR:-"$root/build"}
bash "$root/scripts/setup.sh" "$build" -DQV_WERROR=ON
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
