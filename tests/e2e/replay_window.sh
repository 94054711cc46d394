#!/usr/bin/env bash
# Round 1 watched again in the real window under Xvfb, played by an input script
# (replay_window.txt): a host with NPC seats drafts a combat fleet and submits, round 2 shows the
# complete order log with its rows, W opens the turn replay, it plays, Esc brings the log back.
# REPLAY_WINDOW_SCRIPT names another script beside this one: battle_window.txt, played by the
# developer program (quorvane-devtools), fights a battle in its border test galaxy and watches
# it in the combat replay and the turn replay.
# A text or button the script expects and does not find fails the run, named in the log.
# Waits on conditions with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed. Screenshots are kept when QV_SHOT_DIR names a
# folder. Usage: replay_window.sh PROGRAM
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
script=${REPLAY_WINDOW_SCRIPT:-replay_window.txt}
case "$script" in */*) echo "the script is a name beside this file"; exit 2 ;; esac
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

# A listening port of its own, so parallel runs and a real host on 6510 never meet.
port=$((20000 + RANDOM % 20000))

mkdir -p "$work/data" "$work/home"
# Tips are their own test; here they would cover the map, the log and the replay.
printf '[Tutorials]\nEnabled=0\n' > "$work/data/HalvexSettings.ini"
(cd "$work" && env DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/home" \
  QUORVANE_DATA_ROOT="$work/data" QUORVANE_FONT_DIR="$root/assets" \
  QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$here/$script" \
  QUORVANE_LISTEN_PORT="$port" SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
  timeout 600 "$bin") >"$work/replay.log" 2>&1
rc=$?
if [ -n "${QV_SHOT_DIR:-}" ]; then cp "$work"/*.png "$QV_SHOT_DIR"/ 2>/dev/null; fi
if [ "$rc" -ne 0 ]; then
  echo "the replay run ended with $rc:"; cat "$work/replay.log"; exit 1
fi
grep -qF "Input script: played to its end" "$work/replay.log" ||
  { echo "the script did not play to its end:"; cat "$work/replay.log"; exit 1; }
echo "replay window: $script played to its end"
