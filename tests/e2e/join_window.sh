#!/usr/bin/env bash
# Two real programs under one Xvfb: the first hosts a galaxy (join_host.txt) and waits in its
# lobby; the second joins it by typing 127.0.0.1 and the host's port (join_guest.txt) and must
# arrive seated in the host's lobby. A text or button a script expects and does not find fails
# the run, named in the log. Waits on conditions with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed. Screenshots are kept when QV_SHOT_DIR names a
# folder.
. "$(dirname "$0")/window_run.sh" "$1"
# The lobby's tips are their own test; here they would hold the lobby's controls.
tips_off host guest
sed "s/@PORT@/$port/g" "$here/join_guest.txt" > "$work/guest.txt"
(program host "$here/join_host.txt" 600 QUORVANE_LISTEN_PORT="$port") >"$work/host.log" 2>&1 &
started host $!
# The guest starts once the host listens on its port.
wait_for "the host listened on $port" 240 listening
(program guest "$work/guest.txt" 600) >"$work/guest.log" 2>&1
rc=$?
keep_shots
alive host || fail "the host ended before the guest was done:" "$work/host.log"
stop "${pid[host]}"
ended host
[ "$rc" -eq 0 ] || fail "the guest run ended with $rc:" "$work/guest.log"
played "$work/guest.log" || fail "the guest's script did not play to its end:" "$work/guest.log"
echo "join window: the second program joined by address and was seated in the host's lobby"
