#!/usr/bin/env bash
# A directory galaxy with a turn deadline played through the screens by two desktop programs
# under one Xvfb, against the real program as a server directory with the local account
# service. Each signs in with its own account (directory_game_signin.txt); the creator
# (directory_game_creator.txt) makes the galaxy without NPCs, walks its turn time round to one
# day and publishes it; the second player (directory_game_joiner.txt) joins it from the list and
# readies; the creator starts it and both play rounds 1 and 2, each fleet sent only where
# nobody holds or stands. In round 3 the creator stops playing and the second player submits.
# The directory is then stopped, the round's stored deadline moved into the past in the
# campaign's checkpoint, and the directory started again: it passes the silent seat and
# resolves the round by itself, and the second player, back in the directory
# (directory_game_resume.txt), opens the galaxy on round 4. After the game every checkpoint the
# directory wrote loads, every cache a player kept opens, and no program logged an error.
# Waits on conditions with deadlines, never on fixed sleeps.
# Usage: directory_game_window.sh PROGRAM ACCOUNT_SERVICE SAVES_CHECK [SHOT_FOLDER]; the shots
# are copied to the folder when one is given. Skipped (77) where Xvfb is not installed.
. "$(dirname "$0")/window_run.sh" "$1"
service=$2
check=$3
shot_dir=${4:-$shot_dir}
spid= dpid= apid= bpid=
stop_programs() { stop "$apid"; stop "$bpid"; stop "$dpid"; stop "$spid"; }
logs=("$work/ann.log" "$work/bo.log" "$work/directory.log")
# until_file PATTERN SECONDS PID: waits for a file matching the glob while PID runs.
until_file() {
  local deadline=$((SECONDS + $2))
  until compgen -G "$1" >/dev/null; do
    [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null && return 1
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}
# ended NAME PID: the desktop program ended by its script's own quit, its steps all met.
ended() {
  wait "$2"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$1 ended with $rc" "${logs[@]}"
  grep -aq "Input script line" "$work/$1.log" && fail "a step of $1's script failed" "${logs[@]}"
  grep -aqF "Input script: played to its end" "$work/$1.log" ||
    fail "$1's script did not play to its end" "${logs[@]}"
}
# finished SECONDS NAME PID [NAME PID]: waits for the programs to end, checking each as it
# does, so one that fails is named at once.
finished() {
  local deadline=$((SECONDS + $1)) name pid
  shift
  local -a left=("$@")
  while [ ${#left[@]} -gt 0 ]; do
    local -a still=()
    set -- "${left[@]}"
    while [ $# -gt 0 ]; do
      name=$1 pid=$2
      shift 2
      if kill -0 "$pid" 2>/dev/null; then still+=("$name" "$pid"); else ended "$name" "$pid"; fi
    done
    left=("${still[@]}")
    [ ${#left[@]} -gt 0 ] && [ $SECONDS -ge $deadline ] && fail "${left[0]} did not finish" "${logs[@]}"
    sleep 0.2
  done
}

source "$here/directory_services.sh"
# The account service with one account per player, and the directory, each on a loopback port
# of its own; the directory is started again on the same port.
account_service Ann_Pilot Bo_Pilot
directory_port
directory_start

mkdir -p "$work/ann" "$work/bo"
for d in ann bo; do
  # The tips are their own test; here they would hold the lobby's and the map's controls.
  printf '[Tutorials]\nEnabled=0\n' > "$work/$d/HalvexSettings.ini"
done
# part WHO ROUND FILE: a part of a player's script with its placeholders filled in.
part() {
  sed -e "s/@WHO@/$1/g" -e "s/@ROUND@/$2/g" "$here/$3"
}
# The round-3 ends: the creator stops once round 3 opens; the second player stops once its
# round-3 orders stand submitted, the round waiting on the silent seat.
creator_end='expect ROUND 3 18000
shot dirgame-creator-round3.png
wait 1
quit'
joiner_end='expect Undo Submission 900
shot dirgame-joiner-submitted3.png
wait 1
quit'
# Each buys a ship at home in round 1, and the second player again in round 2, so it has ships
# to play round 3 with whatever its fleets met.
{
  cat "$here/directory_game_creator.txt" "$here/directory_game_purchase.txt"
  part creator 1 directory_game_round.txt
  part creator 2 directory_game_next.txt
  part creator 2 directory_game_round.txt
  echo "$creator_end"
} > "$work/creator.txt"
{
  cat "$here/directory_game_joiner.txt"
  for r in 1 2 3; do
    [ $r -gt 1 ] && part joiner $r directory_game_next.txt
    [ $r -lt 3 ] && cat "$here/directory_game_purchase.txt"
    part joiner $r directory_game_round.txt
  done
  echo "$joiner_end"
} > "$work/joiner.txt"
# desktop NAME ACCOUNT SCRIPT [again]: one player's program on its own data root, signing in
# first; a returning player's dialog already holds the account's name.
desktop() {
  local name=$1 account=$2 script=$3 again=${4:-}
  local player=${account%_Pilot}Pilot
  sed -e "s/@NAME@/$player/" -e "s/@ACCOUNT@/$account/g" -e "s/@PASSWORD@/correct horse battery/" \
    ${again:+-e "/^# The account's name:/,/^# The end of the account's name./d"} \
    "$here/directory_game_signin.txt" > "$work/$name-run.txt"
  cat "$script" >> "$work/$name-run.txt"
  program "$name" "$work/$name-run.txt" 1500 HOME="$work/$name/home" \
    XDG_DATA_HOME="$work/$name/home" QUORVANE_GAME_HOST="127.0.0.1:$port" \
    QUORVANE_LOCAL_ACCOUNT_SERVICE="$url" SDL_AUDIODRIVER=dummy >>"$work/$name.log" 2>&1
}

# The creator publishes first, so the second player finds the galaxy in the list.
desktop ann Ann_Pilot "$work/creator.txt" &
apid=$!
until_file "$work/ann/dirgame-creator-published.png" 600 "$apid" ||
  fail "the creator did not publish the galaxy" "${logs[@]}"
desktop bo Bo_Pilot "$work/joiner.txt" &
bpid=$!
finished 1500 ann "$apid" bo "$bpid"
apid= bpid=

# Round 3 holds the second player's orders and waits on the silent seat until its deadline.
campaign=$(compgen -G "$work/directory/data/Hosted Games/Campaign_*" | head -n 1)
[ -n "$campaign" ] || fail "the directory stored no campaign" "${logs[@]}"
checkpoint="$campaign/Host/Turn3/Master_BeginningState.hxl"
[ -f "$checkpoint" ] || fail "round 3 has no checkpoint" "${logs[@]}"
[ "$(find "$campaign/Host/Inbox/Turn3" -name '*.hxo' | wc -l)" -eq 1 ] ||
  fail "round 3 does not hold exactly the second player's orders" "${logs[@]}"
[ -e "$campaign/Host/Turn4" ] && fail "round 3 was resolved before its deadline" "${logs[@]}"

# The deadline passes while the directory is down: its stored date-time (days) moved two days
# back, the file replaced whole.
stop "$dpid"; dpid=
awk -F'|' -v OFS='|' '$1 == "TURNTIMER" { $4 = $4 - 2; n++ } { print } END { exit n != 1 }' \
  "$checkpoint" > "$checkpoint.new" || fail "round 3's checkpoint has no one turn timer"
mv "$checkpoint.new" "$checkpoint"
directory_start 2
until_file "$campaign/Host/Turn4/Master_BeginningState.hxl" 300 "$dpid" ||
  fail "the directory did not pass the silent seat" "${logs[@]}"
# The pass went in as the silent seat's own (empty) orders beside the other seat's.
[ "$(find "$campaign/Host/Inbox/Turn3" -name '*.hxo' | wc -l)" -eq 2 ] ||
  fail "round 3 was resolved without the silent seat's pass" "${logs[@]}"

# The second player comes back and finds the galaxy moved on.
desktop bo Bo_Pilot "$here/directory_game_resume.txt" again &
bpid=$!
finished 600 bo "$bpid"
bpid=
stop "$dpid"; dpid=
keep_shots

# Every checkpoint loads, every player's cache opens, and no program logged an error.
"$check" --checkpoints "$work/directory/data" --caches "$work/ann" --caches "$work/bo" \
  >"$work/check.log" 2>&1 || fail "a stored file did not open:" "$work/check.log"
grep -aiE '(^|[^a-z])(error|failed)' "${logs[@]}" && fail "a program logged an error"
echo "directory game window: two players, a deadline passed for the silent seat, round 4"
