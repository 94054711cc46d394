#!/usr/bin/env bash
# Two real programs under one Xvfb: the first hosts a galaxy (join_host.txt) and waits in its
# lobby; the second joins it by typing 127.0.0.1 and the host's port (join_guest.txt) and must
# arrive seated in the host's lobby. A text or button a script expects and does not find fails
# the run, named in the log. Waits on conditions with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed. Screenshots are kept when QV_SHOT_DIR names a
# folder.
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

# A display of its own.
. "$here/window_display.sh"
window_display

# A listening port of its own, so parallel runs and a real host on 6510 never meet.
port=$((20000 + RANDOM % 20000))

mkdir -p "$work/host" "$work/guest"
for d in host guest; do
  # The lobby's tips are their own test; here they would hold the lobby's controls.
  printf '[Tutorials]\nEnabled=0\n' > "$work/$d/HalvexSettings.ini"
done
sed "s/@PORT@/$port/g" "$here/join_guest.txt" > "$work/guest.txt"
run() {  # run NAME SCRIPT [ENV...], in a shell of its own: it becomes the program
  local name=$1 script=$2
  shift 2
  cd "$work/$name" && exec env DISPLAY="$display" HOME="$work/$name" XDG_DATA_HOME="$work/$name" \
    QUORVANE_DATA_ROOT="$work/$name" QUORVANE_FONT_DIR="$root/assets" \
    QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$script" \
    SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software "$@" \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
    timeout 600 "$bin"
}
run host "$here/join_host.txt" QUORVANE_LISTEN_PORT="$port" >"$work/host.log" 2>&1 &
hpid=$!
# The guest starts once the host listens on its port.
hexport=$(printf '%04X' "$port")
deadline=$((SECONDS + 240))
until grep -q ":$hexport 00000000:0000 0A" /proc/net/tcp /proc/net/tcp6 2>/dev/null; do
  if ! kill -0 "$hpid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    echo "the host never listened on $port:"; cat "$work/host.log"; exit 1
  fi
  sleep 0.2
done
(run guest "$work/guest.txt") >"$work/guest.log" 2>&1
rc=$?
if [ -n "${QV_SHOT_DIR:-}" ]; then cp "$work"/host/*.png "$work"/guest/*.png "$QV_SHOT_DIR"/ 2>/dev/null; fi
if ! kill -0 "$hpid" 2>/dev/null; then
  echo "the host ended before the guest was done:"; cat "$work/host.log"; exit 1
fi
kill -TERM "$hpid" 2>/dev/null
wait "$hpid" 2>/dev/null
if [ "$rc" -ne 0 ]; then
  echo "the guest run ended with $rc:"; grep -av '^QVNet' "$work/guest.log"; exit 1
fi
grep -qF "Input script: played to its end" "$work/guest.log" ||
  { echo "the guest's script did not play to its end:"; cat "$work/guest.log"; exit 1; }
echo "join window: the second program joined by address and was seated in the host's lobby"
