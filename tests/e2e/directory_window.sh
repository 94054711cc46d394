#!/usr/bin/env bash
# The desktop program in a real window under Xvfb against the real program as a server
# directory with the local account service: the player opens Play, Connect to Server and the
# directory, signs in, sees the empty list, creates a galaxy by name and reaches its lobby
# (directory_window.txt). Waits on conditions with deadlines, never on fixed sleeps.
# Usage: directory_window.sh PROGRAM ACCOUNT_SERVICE [SHOT_FOLDER]; the shots are copied to
# the folder when one is given. DIRECTORY_WINDOW_SCRIPT names another input script beside
# this one (directory_round_window.txt plays on to the first round). Skipped (77) where Xvfb
# is not installed.
. "$(dirname "$0")/window_run.sh" "$1"
service=$2
shot_dir=${3:-}
script=${DIRECTORY_WINDOW_SCRIPT:-directory_window.txt}
case "$script" in */*) echo "the script is a name beside this file"; exit 2 ;; esac
spid= dpid=
stop_programs() { stop "$dpid"; stop "$spid"; }

source "$here/directory_services.sh"
# The account service with one account, and the directory, each on a loopback port of its own.
account_service Ann_Pilot
directory_port
directory_start

# The desktop program: its maker's server is this directory, its account service the local one.
# The lobby's tips are their own test; here they would hold the lobby's controls.
tips_off desktop
(program desktop "$here/$script" 480 QUORVANE_GAME_HOST="127.0.0.1:$port" \
  QUORVANE_LOCAL_ACCOUNT_SERVICE="$url") >"$work/desktop.log" 2>&1
rc=$?
keep_shots
[ "$rc" -eq 0 ] || fail "the desktop run ended with $rc:" "$work/desktop.log" "$work/directory.log"
played "$work/desktop.log" &&
  fail "the game did not close the window:" "$work/desktop.log"
stop "$dpid"; dpid=
echo "directory window ($script): played to its end"
