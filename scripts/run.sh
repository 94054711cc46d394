#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it from the folder with its assets.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QV_BUILD_DIR:-"$root/build"}
bash "$root/scripts/setup.sh" "$build"
cd "$root/assets"
exec "$build/quorvane" "$@"
