#!/usr/bin/env bash
# Five rounds of a hosted game played through the screens by three real programs under one
# Xvfb: the host hosts a 3x3 galaxy (five seats: the three players and the NPC factions whose
# homes fit) and plays seat 1, two guests join it by address; all choose a race and a colour
# and Ready, the host starts, and each program plays five rounds on the map (game_rounds.txt:
# fleets, purchases in the drawer, a shipyard design once, the turn log each round, a
# combat log and the turn replay, in round 5 a fleet at another faction and in round 6 its
# battle's replay when one was fought) and must read round 6's report. Each program's script is
# its lobby script (game_host.txt, game_guest.txt) followed by the rounds, so a phase can be
# added in one place. After the game every checkpoint the host kept must load, every program's
# campaign cache must open, and no program's log may hold an error or a refused order. A text,
# button or star a script expects and does not find fails the run, named in the log. Waits on
# conditions with deadlines, never on fixed sleeps. Skipped (77) where Xvfb is not installed.
# Screenshots are kept when QV_SHOT_DIR names a folder.
#   game_window.sh QUORVANE GAME_CHECK
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
check=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work=$(mktemp -d)
who_all="host guest1 guest2"
declare -A pid=()
xpid=
cleanup() {
  for who in guest2 guest1 host; do
    p=${pid[$who]:-}
    [ -n "$p" ] && kill -TERM "$p" 2>/dev/null && wait "$p" 2>/dev/null
  done
  [ -n "$xpid" ] && kill -TERM "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
keep_shots() {
  if [ -n "${QV_SHOT_DIR:-}" ]; then
    for who in $who_all; do cp "$work/$who"/*.png "$QV_SHOT_DIR"/ 2>/dev/null; done
  fi
}
fail() {  # fail WHY: names the reason and shows every program's own lines
  echo "$1"
  keep_shots
  for who in $who_all; do
    echo "--- $who:"
    grep -av '^QVNet' "$work/$who.log" 2>/dev/null | tail -n 40
  done
  exit 1
}
alive() { kill -0 "${pid[$1]}" 2>/dev/null; }
# wait_for WHY SECONDS CONDITION...: polls CONDITION until it holds; every program must live.
wait_for() {
  local why=$1 limit=$2
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    for who in "${!pid[@]}"; do
      [ -n "${pid[$who]}" ] && ! alive "$who" && fail "the $who ended before $why"
    done
    [ $SECONDS -ge $deadline ] && fail "not within $limit s: $why"
    sleep 0.2
  done
}
shot_exists() { [ -s "$work/$1/$2" ]; }

# A display of its own: Xvfb picks a free number and writes it once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
deadline=$((SECONDS + 60))
until [ -s "$work/display" ]; do
  if ! kill -0 "$xpid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
  fi
  sleep 0.1
done
display=:$(head -n 1 "$work/display")

# A listening port of its own, so parallel runs and a real host on 6510 never meet.
port=$((20000 + RANDOM % 20000))

# script WHO NAME LOBBY [SED...]: the program's whole script, its lobby and then the rounds.
script() {
  local who=$1 name=$2 lobby=$3
  shift 3
  cat "$here/$lobby" "$here/game_rounds.txt" |
    sed -e "s/@PORT@/$port/g" -e "s/@NAME@/$name/g" -e "s/@WHO@/$who/g" "$@" >"$work/$who.txt"
}
keys() {  # keys KEY N: N presses of KEY as script lines
  local i
  for ((i = 0; i < $2; i++)); do printf 'key %s\\nwait 5\\n' "$1"; done
}
script host Ann game_host.txt
# Each guest: its race two or one rows below the list's top, and colours of its own.
script guest1 Bob game_guest.txt -e "s/^@RACE@\$/$(keys Down 2)/" -e "s/@RACENAME@/Arclith/" \
  -e "s/^@COLOUR@\$/$(keys Right 2)/"
script guest2 Cid game_guest.txt -e "s/^@RACE@\$/$(keys Down 1)/" -e "s/@RACENAME@/Unity/" \
  -e "s/^@COLOUR@\$/$(keys Right 3)/"

for who in $who_all; do
  mkdir -p "$work/$who"
  # The lobby's and the map's tips are their own tests; here they would hold the controls.
  printf '[Tutorials]\nEnabled=0\n' >"$work/$who/HalvexSettings.ini"
done
run() {  # run WHO [ENV...]: the program with its own data root and script, in the background
  local who=$1
  shift
  (cd "$work/$who" && exec env DISPLAY="$display" HOME="$work/$who" XDG_DATA_HOME="$work/$who" \
    QUORVANE_DATA_ROOT="$work/$who" QUORVANE_FONT_DIR="$root/assets" \
    QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$work/$who.txt" \
    SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software "$@" \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
    timeout 2700 "$bin") >"$work/$who.log" 2>&1 &
  pid[$who]=$!
}
listening() { grep -q ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp /proc/net/tcp6 2>/dev/null; }
host_ready() { listening && shot_exists host game-host-ready.png; }

run host QUORVANE_LISTEN_PORT="$port"
# Each guest starts once the host's lobby has settled on what came before, so the host sees
# every seat arrive unready and then turn ready, in turn.
wait_for "the host was listening and ready in its lobby" 300 host_ready
run guest1
wait_for "the host saw the first guest ready" 600 shot_exists host game-host-guest1.png
run guest2
wait_for "the host saw both guests ready" 600 shot_exists host game-host-guests.png

# Five rounds; each program writes its last shot once it has read round 6's report.
all_done() {
  for who in $who_all; do shot_exists "$who" "game-$who-end.png" || return 1; done
}
wait_for "every program read round 6's report" 2400 all_done
for who in $who_all; do
  grep -aq "Input script line" "$work/$who.log" && fail "a $who script step failed"
done
# The programs end as a player ends them, the guests first.
for who in guest2 guest1 host; do
  kill -TERM "${pid[$who]}" 2>/dev/null
  wait "${pid[$who]}" 2>/dev/null
  pid[$who]=
done
keep_shots
if grep -a " refused player=" "$work/host.log"; then fail "the host refused an order"; fi
# No program logged an error of its own (the sound library's lines about a missing card are
# the machine's, not the program's).
for who in $who_all; do
  if grep -avE '^(ALSA lib |Sound off: )' "$work/$who.log" | grep -aiE 'error|fail|invalid|crash'; then
    fail "the $who logged an error"
  fi
done
# After the game: every checkpoint the host kept to resume from (one a round, rounds 1 to 6)
# loads, and every guest's campaign cache opens. The orders checkpoint only marks a round's
# orders as committed and is never loaded.
if [ -n "$check" ]; then
  mapfile -t masters < <(find "$work/host" -name 'Master_BeginningState.hxl' | sort)
  [ "${#masters[@]}" -ge 6 ] || fail "the host kept ${#masters[@]} checkpoints, not one a round"
  QUORVANE_DATA_ROOT="$work/host" "$check" master "${masters[@]}" ||
    fail "a host checkpoint does not load"
  for who in $who_all; do
    mapfile -t caches < <(find "$work/$who" -name 'Current_Player_*.hxp' | sort)
    [ "${#caches[@]}" -gt 0 ] || fail "the $who kept no campaign cache"
    QUORVANE_DATA_ROOT="$work/$who" "$check" cache "${caches[@]}" ||
      fail "a campaign cache of the $who does not open"
  done
  echo "checked ${#masters[@]} host checkpoints and every program's campaign cache"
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
echo "game window: three programs played five rounds through the screens and reached round 6"
