#!/usr/bin/env bash
# A campaign stored in the data root opens from the title's chooser after a restart of the
# desktop program: the first run finds nothing to load and quits; then the campaign tool
# stores a campaign through the host's own storage code; the second run, on the same data
# root, finds it under "Local saved campaigns", loads it, and returns to the title by the
# in-game restart. Both runs are played by the halves of saved_campaign_window.txt (split at
# its "restart" line) under Xvfb; a text or button a half expects and does not find fails the
# run, named in the log. Each run must close the window itself (Ctrl+Q). Waits on conditions
# with deadlines, never on fixed sleeps. Skipped (77) where Xvfb is not installed.
#   saved_campaign_window.sh PROGRAM CAMPAIGN_TOOL
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tool=$2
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

# The two halves of the script, each played by one run of the program.
script="$here/saved_campaign_window.txt"
awk -v out="$work/first.txt" -v next_="$work/second.txt" \
  '/^restart[[:space:]]*$/ { out = next_; next } { print > out }' "$script"
[ -s "$work/first.txt" ] && [ -s "$work/second.txt" ] || { echo "no restart line in $script"; exit 1; }

# run SCRIPT LOG: the program on the one data root of this test playing the script.
mkdir -p "$work/data" "$work/home"
run() {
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

run "$work/first.txt" "$work/first.log"
rc=$?
[ "$rc" -eq 0 ] || fail "the first run ended with $rc:" "$work/first.log"
grep -qF "Input script: played to its end" "$work/first.log" &&
  fail "the first run did not close the window itself:" "$work/first.log"
ls "$work"/data/*/Campaign_* >/dev/null 2>&1 &&
  fail "the first run stored a campaign of its own:" "$work/first.log"
"$tool" "$work/data" 1 >"$work/tool.log" 2>&1 || fail "no campaign was stored:" "$work/tool.log"

run "$work/second.txt" "$work/second.log"
rc=$?
[ "$rc" -eq 0 ] || fail "the loading run ended with $rc:" "$work/second.log"
grep -qF "Input script: played to its end" "$work/second.log" &&
  fail "the loading run did not close the window itself:" "$work/second.log"
echo "saved campaign window: found and loaded after a restart of the program, then back to the title"
