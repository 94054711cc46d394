#!/usr/bin/env bash
# A battle watched again in the real window under Xvfb, played by an input script
# (battle_window.txt) in the developer program: its test galaxy's border position puts a foe
# star one route from the player's fleet, so round 1 always holds a battle. Round 2 opens that
# battle's combat replay from the order log and steers it, then the turn replay plays the
# round through the battle and back. A text or button the script expects and does not find
# fails the run, named in the log. Waits on conditions with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed. Screenshots are kept when QV_SHOT_DIR names a
# folder.
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work=$(mktemp -d)
xpid=
cleanup() {
  [ -n "$xpid" ] && kill -TERM "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own.
. "$here/window_display.sh"
window_display

mkdir -p "$work/data" "$work/home"
# Tips are their own test; here they would cover the map, the log and the replays.
printf '[Tutorials]\nEnabled=0\n' > "$work/data/HalvexSettings.ini"
(cd "$work" && env DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/home" \
  QUORVANE_DATA_ROOT="$work/data" QUORVANE_FONT_DIR="$root/assets" \
  QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$here/battle_window.txt" \
  SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
  timeout 300 "$bin") >"$work/battle.log" 2>&1
rc=$?
if [ -n "${QV_SHOT_DIR:-}" ]; then cp "$work"/*.png "$QV_SHOT_DIR"/ 2>/dev/null; fi
if [ "$rc" -ne 0 ]; then
  echo "the battle run ended with $rc:"; cat "$work/battle.log"; exit 1
fi
grep -qF "Input script: played to its end" "$work/battle.log" ||
  { echo "the script did not play to its end:"; cat "$work/battle.log"; exit 1; }
echo "battle window: round 1's battle replayed from the log, steered and closed; the turn replay handed over to it and back"
