#!/usr/bin/env bash
# The desktop program in a real window under Xvfb, played by an input script: start-up, the
# first frame, the title screen's checks (title_window.txt), the close. A text or button the
# script expects and does not find fails the run, named in the log. A script without a quit
# step must be ended by the game itself (Ctrl+Q). Then a failed expect and a failed click are
# each reported as such. Waits on conditions with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed.
. "$(dirname "$0")/window_run.sh" "$1"

# run NAME SCRIPT: the program on a fresh data root playing the script; its exit code.
run() {
  rm -rf "${work:?}/$1"
  (program "$1" "$2" 240) >"$work/$1.log" 2>&1
}

script="$here/title_window.txt"
run title "$script"
rc=$?
[ "$rc" -eq 0 ] || fail "the title run ended with $rc:" "$work/title.log"
grep -qF "Window: first frame shown" "$work/title.log" || fail "no first frame:" "$work/title.log"
if ! grep -qE '^[[:space:]]*quit[[:space:]]*$' "$script" && played "$work/title.log"; then
  fail "the game did not close the window:" "$work/title.log"
fi

# The checks themselves: what is missing fails the run and is named.
printf 'expect No such text 3\n' >"$work/expect.txt"
run expect "$work/expect.txt"
rc=$?
[ "$rc" -eq 3 ] || fail "a missing text ended the run with $rc, not 3:" "$work/expect.log"
grep -qF 'line 1: no drawn text contains "No such text" within 3 frames' "$work/expect.log" ||
  fail "the missing text is not named:" "$work/expect.log"
printf 'wait 1\nclick Nothing here\n' >"$work/click.txt"
run click "$work/click.txt"
rc=$?
[ "$rc" -eq 3 ] || fail "a missing button ended the run with $rc, not 3:" "$work/click.log"
grep -qF 'line 2: no visible button labelled "Nothing here"' "$work/click.log" ||
  fail "the missing button is not named:" "$work/click.log"
echo "title window: first frame, checks and close as scripted"
