#!/usr/bin/env bash
# The desktop program in a real window under Xvfb, played by an input script: start-up, the
# first frame, the title screen's checks (title_window.txt), the close. A text or button the
# script expects and does not find fails the run, named in the log. A script without a quit
# step must be ended by the game itself (Ctrl+Q). Then a failed expect and a failed click are
# each reported as such. Waits on conditions with deadlines, never on fixed sleeps.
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

script="$here/title_window.txt"
run "$script" "$work/title.log"
rc=$?
[ "$rc" -eq 0 ] || fail "the title run ended with $rc:" "$work/title.log"
grep -qF "Window: first frame shown" "$work/title.log" || fail "no first frame:" "$work/title.log"
if ! grep -qE '^[[:space:]]*quit[[:space:]]*$' "$script" &&
  grep -qF "Input script: played to its end" "$work/title.log"; then
  fail "the game did not close the window:" "$work/title.log"
fi

# The checks themselves: what is missing fails the run and is named.
printf 'expect No such text 3\n' >"$work/expect.txt"
run "$work/expect.txt" "$work/expect.log"
rc=$?
[ "$rc" -eq 3 ] || fail "a missing text ended the run with $rc, not 3:" "$work/expect.log"
grep -qF 'line 1: no drawn text contains "No such text" within 3 frames' "$work/expect.log" ||
  fail "the missing text is not named:" "$work/expect.log"
printf 'wait 1\nclick Nothing here\n' >"$work/click.txt"
run "$work/click.txt" "$work/click.log"
rc=$?
[ "$rc" -eq 3 ] || fail "a missing button ended the run with $rc, not 3:" "$work/click.log"
grep -qF 'line 2: no visible button labelled "Nothing here"' "$work/click.log" ||
  fail "the missing button is not named:" "$work/click.log"
echo "title window: first frame, checks and close as scripted"
