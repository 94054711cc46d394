#!/usr/bin/env bash
# Remakes the README's screenshots in docs/ from the real program under Xvfb at 1280x720:
# tools/docs_shots/play.txt hosts a galaxy with NPCs and plays into round 1 on the map, and
# the battle window test's script (tests/e2e/battle_window.txt) has the developer program
# (quorvane-devtools) fight a battle in its border test galaxy and watch it in the combat
# replay, whose shot of the first round's volley is the README's. Each picture must be a
# 1280x720 PNG under 400 KB. Usage: tools/docs_screenshots.sh [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${QV_BUILD_DIR:-"$root/build"}}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# Tips off: they would cover the controls the pictures are meant to show.
bash "$root/tools/screenshot.sh" -s 1280x720 -o "$shots" -b "$build" \
  -c "$root/tools/docs_shots/settings.ini" "$root/tools/docs_shots/play.txt"
bash "$root/tools/screenshot.sh" -s 1280x720 -o "$shots" -b "$build" -p quorvane-devtools \
  -c "$root/tools/docs_shots/settings.ini" "$root/tests/e2e/battle_window.txt"
cp "$shots/battle-volley.png" "$shots/combat-replay.png"
for name in title lobby map combat-replay; do
  "$build/tools/quorvane-png-check" "$shots/$name.png" 1280 720
  size=$(stat -c %s "$shots/$name.png")
  [ "$size" -lt 409600 ] || { echo "$name.png is $size bytes (limit 400 KB)" >&2; exit 1; }
  cp "$shots/$name.png" "$root/docs/$name.png"
  echo "docs/$name.png ($size bytes)"
done
