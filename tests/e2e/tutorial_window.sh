#!/usr/bin/env bash
# The desktop program in a real window under Xvfb, played by tutorial_window.txt: from the
# title into the lobby of a new galaxy, where the introduction tip shows and "All pop-ups"
# closes it; the settings file then holds tips off with topic 1 seen. Waits on conditions
# with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed.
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

# run SCRIPT LOG: the program on a fresh data root playing the script; its exit code.
run() {
  rm -rf "$work/data" "$work/home"
  mkdir -p "$work/data" "$work/home"
  (cd "$work" && env DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/home" \
    QUORVANE_DATA_ROOT="$work/data" QUORVANE_FONT_DIR="$root/assets" \
    QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$1" \
    SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
    timeout 240 "$bin") >"$2" 2>&1
}
fail() {
  echo "$1"; cat "$2"; exit 1
}

script="$here/tutorial_window.txt"
run "$script" "$work/tutorial.log"
rc=$?
[ "$rc" -eq 0 ] || fail "the tutorial run ended with $rc:" "$work/tutorial.log"
ini="$work/data/HalvexSettings.ini"
[ -f "$ini" ] || fail "no settings file was written:" "$work/tutorial.log"
grep -qx 'Enabled=0' "$ini" || fail "tips are not off in the settings file: $(cat "$ini")" "$work/tutorial.log"
grep -qx 'SeenMask=1' "$ini" || fail "topic 1 is not marked seen: $(cat "$ini")" "$work/tutorial.log"
echo "tutorial window: the introduction tip showed and All pop-ups turned tips off"
