#!/usr/bin/env bash
# Five rounds of a hosted game played through the screens by three real programs under one
# Xvfb, with a lost guest and a lost host in it: the host hosts a 3x3 galaxy without NPCs
# and plays seat 1, two guests join it by address; all choose a race and a colour
# and Ready, the host starts, and each program plays five rounds on the map (game_rounds.txt:
# fleets, purchases in the drawer, a shipyard design once, the turn log each round, a
# combat log and the turn replay, in round 5 a fleet at another player and in round 6 its
# battle's replay when one was fought) and must read round 6's report. Each program's script is
# its lobby script (game_host.txt, game_guest.txt) followed by the rounds, so a phase can be
# added in one place. In round 3 the first guest is killed (SIGKILL) once it has drafted and
# before it submits; started again on its data root (game_guest_offline.txt) it opens its
# cached campaign offline, submits by reconnecting, the host approves its device, and round 3
# resolves with its orders; it plays rounds 4 and 5 the same way, offline between reconnects.
# Once round 6's checkpoint is stored and every program has read round 6's report, the host
# program is stopped (SIGTERM) and started again (game_host_restart.txt): it opens the campaign
# from the title's chooser, both guests reconnect into its lobby (game_reconnect.txt), and all
# three see round 6 after the host resumes. After the game every checkpoint the host kept must load, every program's
# campaign cache must open, and no program's log may hold an error or a refused order. A text,
# button or star a script expects and does not find fails the run, named in the log. Waits on
# conditions with deadlines, never on fixed sleeps. Skipped (77) where Xvfb is not installed.
# Screenshots are kept when QV_SHOT_DIR names a folder.
#   game_window.sh QUORVANE SAVES_CHECK
. "$(dirname "$0")/window_run.sh" "$1"
check=${2:-}
who_all="host guest1 guest2"
runs="host guest1 guest1-again guest2 host-again"  # each program run's log, as it is named
shot_exists() { [ -s "$work/$1/$2" ]; }

# script WHO NAME FILE... [-- SED...]: the program's whole script, FILEs in turn, filled in
# for the program; written as WHO.txt, or as $out.txt when out is set (a second run's).
script() {
  local who=$1 name=$2
  shift 2
  local files=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do files+=("$here/$1"); shift; done
  [ $# -gt 0 ] && shift
  cat "${files[@]}" |
    sed -e "s/@PORT@/$port/g" -e "s/@NAME@/$name/g" -e "s/@WHO@/$who/g" "$@" >"$work/${out:-$who}.txt"
}
keys() {  # keys KEY N: N presses of KEY as script lines
  local i
  for ((i = 0; i < $2; i++)); do printf 'key %s\\nwait 5\\n' "$1"; done
}
# The host approves the first guest's new device in round 3 and holds after round 6.
script host Ann game_host.txt game_rounds.txt -- \
  -e "s/^@APPROVE@\$/expect First device for Bob in Vega 36000\\nclick Approve device [A]/" \
  -e "s/^@AFTER@\$/wait 36000/"
# Each guest: its race two or one rows below the list's top, and colours of its own. The
# first plays to its round-3 draft and is held there for the kill; started again it plays on
# from its cache. The second reconnects once the host is back.
script guest1 Bob game_guest.txt game_rounds.txt -- -e "s/^@RACE@\$/$(keys Down 2)/" \
  -e "s/@RACENAME@/Arclith/" -e "s/^@COLOUR@\$/$(keys Right 2)/" \
  -e "/^shot game-guest1-r3-orders.png\$/{n;s/\$/\\nwait 36000/;q}"
out=guest1-again script guest1 Bob game_guest_offline.txt game_rounds.txt game_reconnect.txt -- \
  -e "/^# Round 1: /,/^# Round 4 opens/{/^# Round 4 opens/!d}" \
  -e "s/Submit Orders \[Enter\]/Reconnect \& Submit/" -e "/^@AFTER@\$/d"
script guest2 Cid game_guest.txt game_rounds.txt game_reconnect.txt -- \
  -e "s/^@RACE@\$/$(keys Down 1)/" -e "s/@RACENAME@/Unity/" \
  -e "s/^@COLOUR@\$/$(keys Right 3)/" -e "/^@APPROVE@\$/d" -e "/^@AFTER@\$/d"
out=host-again script host Ann game_host_restart.txt

# The lobby's and the map's tips are their own tests; here they would hold the controls.
tips_off $who_all
# run WHO [ENV...]: the program with its own data root and script ($out.txt when out is
# set, logging to $out.log), in the background, within limit ("-": none, for a SIGKILL that
# must reach the program itself).
limit=2700
run() {
  local who=$1 as=${out:-$1}
  shift
  (program "$who" "$work/$as.txt" "$limit" "$@") >"$work/$as.log" 2>&1 &
  pid[$who]=$!
}
# stop WHO SIGNAL: ends the program and waits for it.
stop() {
  kill "-$2" "${pid[$1]}" 2>/dev/null
  wait "${pid[$1]}" 2>/dev/null
  pid[$1]=
}
stored() { [ -n "$(find "$work/host" -path "*/Host/Turn$1/Master_BeginningState.hxl")" ]; }
host_ready() { listening && shot_exists host game-host-ready.png; }

run host QUORVANE_LISTEN_PORT="$port"
# Each guest starts once the host's lobby has settled on what came before, so the host sees
# every seat arrive unready and then turn ready, in turn.
wait_for "the host was listening and ready in its lobby" 300 host_ready
# The first guest is killed, so its pid must be the program's own; the deadlines bound it.
limit=-
run guest1
limit=2700
wait_for "the host saw the first guest ready" 600 shot_exists host game-host-guest1.png
run guest2
wait_for "the host saw both guests ready" 600 shot_exists host game-host-guests.png

# (a) The first guest drafts round 3 and is killed before it submits; its draft is on disk.
wait_for "the first guest drafted round 3" 1200 shot_exists guest1 game-guest1-r3-orders.png
stop guest1 KILL
draft=$(find "$work/guest1" -name 'Draft_Player_*.hxd' | head -n 1)
[ -n "$draft" ] || fail "the killed guest left no draft"
grep -aq '^TURN|3|' "$draft" || fail "the killed guest's draft is not of round 3"
alive host || fail "the host ended when the first guest was killed"
# Started again once the host has drafted round 3 too, so the host's approval of the new
# device never stands over the host's own drafting.
wait_for "the host drafted round 3" 600 shot_exists host game-host-r3-orders.png
out=guest1-again run guest1

# Each program writes its last shot once it has read round 6's report; the host is stopped
# only once round 6's checkpoint is stored (stopping while the round resolves would lose it).
all_shot() {  # all_shot NAME: every program wrote game-WHO-NAME.png
  for who in $who_all; do shot_exists "$who" "game-$who-$1.png" || return 1; done
}
read_six() { all_shot end && stored 6; }
wait_for "every program read round 6's report" 2400 read_six
# Round 3 resolved with the orders the first guest drafted before the kill: its report of
# round 3 holds its fleet's combat row.
report=$(find "$work/guest1" -path '*/Turn3/*' -name 'Player_*.hxl' | head -n 1)
[ -n "$report" ] || fail "the first guest kept no report of round 3"
grep -aqE '^RESULT\|[0-9]+\|[0-9]+\|[0-9]+\|[0-9]+\|[0-9]+\|32\|' "$report" ||
  fail "the first guest's report of round 3 has no combat row: its orders were lost"

# (b) The host program is stopped and started again on its data root; the guests, offline
# meanwhile, reconnect once it is back.
stop host TERM
out=host-again run host QUORVANE_LISTEN_PORT="$port"
host_back() { listening && shot_exists host game-host-restored.png; }
wait_for "the restarted host listened with its campaign back" 300 host_back
for who in guest1 guest2; do echo back >"$work/$who/host-back"; done
wait_for "every program saw round 6 again" 600 all_shot resumed
for log in $runs; do
  grep -aq "Input script line" "$work/$log.log" && fail "$log: a script step failed"
done
# The programs end as a player ends them, the guests first.
for who in guest2 guest1 host; do stop "$who" TERM; done
keep_shots
for log in host host-again; do
  if grep -a " refused player=" "$work/$log.log"; then fail "$log: the host refused an order"; fi
done
# No run logged an error of its own (the sound library's lines about a missing card are the
# machine's, not the program's).
for log in $runs; do
  if grep -avE '^(ALSA lib |Sound off: )' "$work/$log.log" | grep -aiE 'error|fail|invalid|crash'; then
    fail "$log: an error line"
  fi
done
# After the game: every checkpoint the host kept to resume from (one a round, rounds 1 to 6)
# loads, and every program's campaign caches open, by path and as its latest.
if [ -n "$check" ]; then
  masters=$(find "$work/host" -name 'Master_BeginningState.hxl' | wc -l)
  [ "$masters" -ge 6 ] || fail "the host kept $masters checkpoints, not one a round"
  "$check" --checkpoints "$work/host" --caches "$work/host" --caches "$work/guest1" \
    --caches "$work/guest2" || fail "a checkpoint or a campaign cache does not open"
fi
# Whether the fleets sent at another faction in round 5 fought: each battle's replay is what
# the program opened from round 6's report.
battles=0
for who in $who_all; do
  report=$(find "$work/$who" -path '*/Turn5/*' -name 'Player_*.hxl' | head -n 1)
  [ -n "$report" ] || fail "the $who kept no report of round 5"
  grep -aqE '^REPORTMETA\|[0-9]+\|2\|0\|Combat at Star' "$report" && battles=$((battles + 1))
done
echo "round 5: $battles of 3 fleets fought a battle and had it replayed"
echo "game window: three programs played five rounds through the screens, came back from a"
echo "killed guest and a stopped host, and reached round 6"
