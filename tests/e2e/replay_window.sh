#!/usr/bin/env bash
# Round 1 watched again in the real window under Xvfb, played by an input script
# (replay_window.txt): a host with NPC seats drafts a combat fleet and submits, round 2 shows the
# complete order log with its rows, W opens the turn replay, it plays, Esc brings the log back.
# REPLAY_WINDOW_SCRIPT names another script beside this one: battle_window.txt, played by the
# developer program (quorvane-devtools), fights a battle in its border test galaxy and watches
# it in the combat replay and the turn replay.
# A text or button the script expects and does not find fails the run, named in the log.
# Waits on conditions with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed. Screenshots are kept when QV_SHOT_DIR names a
# folder. Usage: replay_window.sh PROGRAM
. "$(dirname "$0")/window_run.sh" "$1"
script=${REPLAY_WINDOW_SCRIPT:-replay_window.txt}
case "$script" in */*) echo "the script is a name beside this file"; exit 2 ;; esac
# Tips are their own test; here they would cover the map, the log and the replay.
tips_off replay
(program replay "$here/$script" 600 QUORVANE_LISTEN_PORT="$port") >"$work/replay.log" 2>&1
rc=$?
keep_shots
[ "$rc" -eq 0 ] || fail "the replay run ended with $rc:" "$work/replay.log"
played "$work/replay.log" || fail "the script did not play to its end:" "$work/replay.log"
echo "replay window: $script played to its end"
