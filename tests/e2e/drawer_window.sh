#!/usr/bin/env bash
# The purchase drawer and the shipyard played in the real window (drawer_window.txt): one
# program hosts a galaxy with NPC seats, starts, and in round 1 buys ships and a structure at
# its own star, opens the shipyard, reads its orders report, submits, and must see
# round 2's turn log. The host must accept every order: its log holds no refusal line. A text,
# button or star the script expects and does not find fails the run, named in the log. Waits
# on conditions with deadlines, never on fixed sleeps. Skipped (77) where Xvfb is not
# installed. Screenshots are kept when QV_SHOT_DIR names a folder.
. "$(dirname "$0")/window_run.sh" "$1"
# The lobby's and the map's tips are their own tests; here they would hold the controls.
tips_off host
(program host "$here/drawer_window.txt" 900 QUORVANE_LISTEN_PORT="$port") >"$work/host.log" 2>&1 &
started host $!

# The script holds at its last wait once it has seen round 2 (it writes this shot then).
no_step_failed() { ! step_failed "$work/host.log"; }
round2() { no_step_failed || fail "a script step failed"; has_file "$work/host/drawer-round2.png"; }
wait_for "it saw round 2" 780 round2
stop "${pid[host]}"
ended host
keep_shots
if grep -a " refused player=" "$work/host.log"; then fail "the host refused an order"; fi
step_failed "$work/host.log" && fail "a script step failed"
echo "drawer window: ships and a structure bought in round 1; round 2 reached"
