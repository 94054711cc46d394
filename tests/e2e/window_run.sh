# The window tests' one runner, sourced first by each as
#   . "$(dirname "$0")/window_run.sh" PROGRAM
# It skips the test (77) where Xvfb is not installed, and sets: bin (the program), here (this
# folder), root (the checkout), work (the test's own folder, removed at exit), display (an Xvfb
# display of its own) and port (a listening port of its own, so parallel runs and a real host
# on 6510 never meet). Programs started with `started NAME PID` are stopped at exit, newest
# first (then any other entry of the pid table), after the test's own stop_programs when it
# defines one. Every wait is on a condition with a deadline, never a fixed sleep.
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work=$(mktemp -d)
xpid=
declare -A pid=()
started_order=()
shot_dir=${QV_SHOT_DIR:-}

# stop PID: ends one program and waits for it (a test may name its own stop).
window_stop() {
  [ -n "${1:-}" ] && kill -TERM "$1" 2>/dev/null && wait "$1" 2>/dev/null
  return 0
}
stop() { window_stop "$@"; }
window_cleanup() {
  local k who
  declare -F stop_programs >/dev/null && stop_programs
  for ((k = ${#started_order[@]} - 1; k >= 0; k--)); do
    window_stop "${pid[${started_order[k]}]:-}"
  done
  for who in "${!pid[@]}"; do window_stop "${pid[$who]}"; done
  window_stop "$xpid"
  rm -rf "$work"
}
trap window_cleanup EXIT

# started NAME PID: a program in the background, stopped at exit; `ended NAME` forgets it.
started() {
  pid[$1]=$2
  started_order+=("$1")
}
ended() { pid[$1]=; }
alive() { [ -n "${pid[$1]:-}" ] && kill -0 "${pid[$1]}" 2>/dev/null; }

# keep_shots: every program's screenshots into shot_dir (QV_SHOT_DIR unless the test sets it).
keep_shots() {
  [ -n "$shot_dir" ] || return 0
  mkdir -p "$shot_dir"
  cp "$work"/*.png "$work"/*/*.png "$shot_dir"/ 2>/dev/null
  return 0
}
# fail WHY [LOG...]: names the reason, keeps the shots and shows each log's own lines (every
# log of the test when none is named); the test fails.
fail() {
  echo "$1"
  keep_shots
  local -a logs=("${@:2}")
  [ ${#logs[@]} -gt 0 ] || logs=("$work"/*.log)
  local log
  for log in "${logs[@]}"; do
    [ -f "$log" ] || continue
    echo "--- $(basename "$log"):"
    grep -av '^QVNet' "$log" | tail -n 60
  done
  exit 1
}

# wait_for WHY SECONDS CONDITION...: polls CONDITION until it holds; every started program
# must still run meanwhile.
wait_for() {
  local why=$1 limit=$2 who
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
# listening [PORT]: something listens on the port (the test's own by default).
listening() {
  grep -q ":$(printf '%04X' "${1:-$port}") 00000000:0000 0A" /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
has_file() { [ -s "$1" ]; }

# tips_off NAME...: the tips are their own test; elsewhere they would hold the controls.
tips_off() {
  local name
  for name in "$@"; do
    mkdir -p "$work/$name"
    printf '[Tutorials]\nEnabled=0\n' >"$work/$name/HalvexSettings.ini"
  done
}

# program NAME SCRIPT SECONDS [ENV...]: becomes the desktop program (call it in a subshell)
# in the window at 1280x720, with data root, home and folder $work/NAME, playing SCRIPT, for at
# most SECONDS. It execs into the time limit, which passes a SIGTERM on to the program; with
# SECONDS "-" it execs into the program itself, for a SIGKILL that must reach it.
program() {
  local name=$1 script=$2
  local -a limit=(timeout "$3")
  [ "$3" = - ] && limit=()
  shift 3
  mkdir -p "$work/$name"
  cd "$work/$name" && exec env DISPLAY="$display" HOME="$work/$name" XDG_DATA_HOME="$work/$name" \
    QUORVANE_DATA_ROOT="$work/$name" QUORVANE_FONT_DIR="$root/assets" \
    QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$script" \
    SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software "$@" \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
    "${limit[@]}" "$bin"
}
# played LOG: the program's script played every step to its end.
played() { grep -qF "Input script: played to its end" "$1"; }
# step_failed LOG: a step of the script was not met (named on that line).
step_failed() { grep -aq "Input script line" "$1"; }

# A display of its own.
. "$here/window_display.sh"
window_display
port=$((20000 + RANDOM % 20000))
