#!/usr/bin/env bash
# The host's own lobby in the real window under Xvfb, played by an input script
# (lobby_window.txt): hosting, the full lobby's texts, race, colour and Ready, the start with
# NPCs and the first round. A text or button the script expects and does not find fails the
# run, named in the log. Waits on conditions with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed. Screenshots are kept when QV_SHOT_DIR names a
# folder.
. "$(dirname "$0")/window_run.sh" "$1"
# The lobby's tips are their own test; here they would hold the lobby's controls.
tips_off lobby
(program lobby "$here/lobby_window.txt" 300 QUORVANE_LISTEN_PORT="$port") >"$work/lobby.log" 2>&1
rc=$?
keep_shots
[ "$rc" -eq 0 ] || fail "the lobby run ended with $rc:" "$work/lobby.log"
played "$work/lobby.log" || fail "the script did not play to its end:" "$work/lobby.log"
echo "lobby window: hosted, chose race, colour and Ready, started and reached round 1"
