#!/usr/bin/env bash
# The desktop program in a real window under Xvfb against the real program as a server
# directory with the local account service: the player opens Play, Connect to Server and the
# directory, signs in, sees the empty list, creates a galaxy by name and reaches its lobby
# (directory_window.txt). Waits on conditions with deadlines, never on fixed sleeps.
# Usage: directory_window.sh PROGRAM ACCOUNT_SERVICE [SHOT_FOLDER]; the shots are copied to
# the folder when one is given. DIRECTORY_WINDOW_SCRIPT names another input script beside
# this one (directory_round_window.txt plays on to the first round). Skipped (77) where Xvfb
# is not installed.
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
service=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
script=${DIRECTORY_WINDOW_SCRIPT:-directory_window.txt}
case "$script" in */*) echo "the script is a name beside this file"; exit 2 ;; esac
root=$(cd "$here/../.." && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work=$(mktemp -d)
xpid= spid= dpid=
stop() {
  [ -n "$1" ] && kill -TERM "$1" 2>/dev/null && wait "$1" 2>/dev/null
}
cleanup() {
  stop "$dpid"; stop "$spid"; stop "$xpid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$1"; for f in "${@:2}"; do echo "--- $f"; cat "$f"; done; exit 1
}

source "$here/directory_services.sh"
display_start
# The account service with one account, and the directory, each on a loopback port of its own.
account_service Ann_Pilot
directory_port
directory_start

# The desktop program: its maker's server is this directory, its account service the local one.
mkdir -p "$work/data" "$work/home"
# The lobby's tips are their own test; here they would hold the lobby's controls.
printf '[Tutorials]\nEnabled=0\n' > "$work/data/HalvexSettings.ini"
(cd "$work" && env DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/home" \
  QUORVANE_DATA_ROOT="$work/data" QUORVANE_FONT_DIR="$root/assets" \
  QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$here/$script" \
  QUORVANE_GAME_HOST="127.0.0.1:$port" QUORVANE_LOCAL_ACCOUNT_SERVICE="$url" \
  SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
  timeout 480 "$bin") >"$work/desktop.log" 2>&1
rc=$?
if [ -n "$shots" ]; then mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null; fi
[ "$rc" -eq 0 ] || fail "the desktop run ended with $rc:" "$work/desktop.log" "$work/directory.log"
grep -qF "Input script: played to its end" "$work/desktop.log" &&
  fail "the game did not close the window:" "$work/desktop.log"
stop "$dpid"; dpid=
echo "directory window ($script): played to its end"
