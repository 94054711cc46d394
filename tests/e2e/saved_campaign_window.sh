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
. "$(dirname "$0")/window_run.sh" "$1"
tool=$2

# The two halves of the script, each played by one run of the program.
script="$here/saved_campaign_window.txt"
awk -v out="$work/first.txt" -v next_="$work/second.txt" \
  '/^restart[[:space:]]*$/ { out = next_; next } { print > out }' "$script"
[ -s "$work/first.txt" ] && [ -s "$work/second.txt" ] || { echo "no restart line in $script"; exit 1; }

# Both runs on the one data root of this test, $work/player.
(program player "$work/first.txt" 240) >"$work/first.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "the first run ended with $rc:" "$work/first.log"
played "$work/first.log" && fail "the first run did not close the window itself:" "$work/first.log"
ls "$work"/player/*/Campaign_* >/dev/null 2>&1 &&
  fail "the first run stored a campaign of its own:" "$work/first.log"
"$tool" "$work/player" 1 >"$work/tool.log" 2>&1 || fail "no campaign was stored:" "$work/tool.log"

(program player "$work/second.txt" 240) >"$work/second.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "the loading run ended with $rc:" "$work/second.log"
played "$work/second.log" && fail "the loading run did not close the window itself:" "$work/second.log"
echo "saved campaign window: found and loaded after a restart of the program, then back to the title"
