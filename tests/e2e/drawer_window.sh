#!/usr/bin/env bash
# The purchase drawer and the shipyard played in the real window (drawer_window.txt): one
# program hosts a galaxy with NPC seats, starts, and in round 1 buys ships and a structure at
# its own star, opens the shipyard, reads its orders report, submits, and must see
# round 2's turn log. The host must accept every order: its log holds no refusal line. A text,
# button or star the script expects and does not find fails the run, named in the log. Waits
# on conditions with deadlines, never on fixed sleeps. Skipped (77) where Xvfb is not
# installed. Screenshots are kept when QV_SHOT_DIR names a folder.
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work=$(mktemp -d)
xpid=
hpid=
cleanup() {
  [ -n "$hpid" ] && kill -TERM "$hpid" 2>/dev/null && wait "$hpid" 2>/dev/null
  [ -n "$xpid" ] && kill -TERM "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
keep_shots() {
  [ -n "${QV_SHOT_DIR:-}" ] && cp "$work"/host/*.png "$QV_SHOT_DIR"/ 2>/dev/null
  return 0
}
fail() {  # fail WHY: names the reason and shows the program's own lines
  echo "$1"
  keep_shots
  grep -av '^QVNet' "$work/host.log" 2>/dev/null | tail -n 40
  exit 1
}

# A display of its own.
. "$here/window_display.sh"
window_display

# A listening port of its own, so parallel runs and a real host on 6510 never meet.
port=$((20000 + RANDOM % 20000))
mkdir -p "$work/host"
# The lobby's and the map's tips are their own tests; here they would hold the controls.
printf '[Tutorials]\nEnabled=0\n' > "$work/host/HalvexSettings.ini"
(cd "$work/host" && exec env DISPLAY="$display" HOME="$work/host" XDG_DATA_HOME="$work/host" \
  QUORVANE_DATA_ROOT="$work/host" QUORVANE_FONT_DIR="$root/assets" \
  QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$here/drawer_window.txt" \
  SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software QUORVANE_LISTEN_PORT="$port" \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
  timeout 900 "$bin") >"$work/host.log" 2>&1 &
hpid=$!

# The script holds at its last wait once it has seen round 2 (it writes this shot then).
deadline=$((SECONDS + 780))
until [ -s "$work/host/drawer-round2.png" ]; do
  kill -0 "$hpid" 2>/dev/null || fail "the program ended before it saw round 2"
  grep -aq "Input script line" "$work/host.log" && fail "a script step failed"
  [ $SECONDS -ge $deadline ] && fail "round 2 was not reached within 780 s"
  sleep 0.2
done
kill -TERM "$hpid" 2>/dev/null
wait "$hpid" 2>/dev/null
hpid=
keep_shots
if grep -a " refused player=" "$work/host.log"; then fail "the host refused an order"; fi
grep -aq "Input script line" "$work/host.log" && fail "a script step failed"
echo "drawer window: ships and a structure bought in round 1; round 2 reached"
