#!/usr/bin/env bash
# The reader panel in the real window under Xvfb, played by an input script
# (reader_window.txt): past the title the quick Menu button opens the menu, F1 the help,
# and Esc closes them. A text or button the script expects and does not find fails the
# run, named in the log. Waits on conditions with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed. Screenshots are kept when QV_SHOT_DIR names a
# folder.
. "$(dirname "$0")/window_run.sh" "$1"
# Tips are their own test; here they would cover the screens the script walks through.
tips_off reader
(program reader "$here/reader_window.txt" 300 QUORVANE_LISTEN_PORT="$port") >"$work/reader.log" 2>&1
rc=$?
keep_shots
[ "$rc" -eq 0 ] || fail "the reader run ended with $rc:" "$work/reader.log"
played "$work/reader.log" || fail "the script did not play to its end:" "$work/reader.log"
echo "reader window: the quick Menu button opened the menu, F1 the help, Esc closed them"
