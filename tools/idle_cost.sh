#!/usr/bin/env bash
# The desktop program's cost at rest: runs quorvane under Xvfb, lets an input script bring it
# to a screen and hold it there (tools/idle_screens/SCREEN.txt), then reads the process's CPU
# time over a number of seconds and prints it as a share of one core (and the X server's
# beside it).
# Usage: tools/idle_cost.sh [-p SCREEN] [-s WIDTHxHEIGHT] [-n SECONDS] [-b BUILD_FOLDER]
#                           [-l LIMIT_PERCENT] [-r RENDER_DRIVER]
#   SCREEN: title (its pulsing prompt), lobby (a hosted game's full lobby) or map (that
#   game's first round). Defaults: title, 1920x1080, 10 seconds, build/, the renderer the
#   program picks itself (as a player's run gets it; -r software or -r opengl names one to
#   SDL). With -l, exits 1 when the program's share is above LIMIT_PERCENT of one core.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
screen=title
size=1920x1080
seconds=10
limit=
driver=
build=${QV_BUILD_DIR:-"$root/build"}
while getopts "p:s:n:b:l:r:" opt; do
  case $opt in
    p) screen=$OPTARG ;;
    s) size=$OPTARG ;;
    n) seconds=$OPTARG ;;
    b) build=$OPTARG ;;
    l) limit=$OPTARG ;;
    r) driver=$OPTARG ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
  esac
done
case $screen in
  title | lobby | map) ;;
  *) echo "bad screen: $screen (title, lobby or map)" >&2; exit 2 ;;
esac
script="$root/tools/idle_screens/$screen.txt"
[[ $size =~ ^[1-9][0-9]{0,4}x[1-9][0-9]{0,4}$ ]] || { echo "bad size: $size" >&2; exit 2; }
[[ $seconds =~ ^[1-9][0-9]{0,3}$ ]] || { echo "bad seconds: $seconds" >&2; exit 2; }
[[ -z $limit || $limit =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "bad limit: $limit" >&2; exit 2; }
[[ -z $driver || $driver =~ ^[a-z0-9]+$ ]] || { echo "bad render driver: $driver" >&2; exit 2; }
build=$(cd "$build" 2>/dev/null && pwd) || { echo "no build folder" >&2; exit 2; }
program="$build/quorvane"
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/setup.sh installs xvfb)" >&2; exit 2; }

work=$(mktemp -d)
runner=
cleanup() {
  if [ -n "$runner" ]; then
    [ -s "$work/pid" ] && kill -TERM "$(cat "$work/pid")" 2>/dev/null
    wait "$runner" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data" "$work/home"
# Tips would hold the lobby's and the map's controls.
printf '[Tutorials]\nEnabled=0\n' >"$work/data/HalvexSettings.ini"
# A listening port of its own, so parallel runs and a real host on 6510 never meet.
port=$((20000 + RANDOM % 20000))
# The program writes its own pid before it becomes the program, so that only it is measured.
# It runs in the work folder, where the script's picture and the end of the hold are files.
env -C "$work" QUORVANE_DATA_ROOT="$work/data" HOME="$work/home" XDG_DATA_HOME="$work/home" \
  QUORVANE_FONT_DIR="$root/assets" QUORVANE_WINDOW_SIZE="$size" \
  QUORVANE_INPUT_SCRIPT="$script" QUORVANE_LISTEN_PORT="$port" \
  SDL_VIDEODRIVER=x11 ${driver:+SDL_RENDER_DRIVER="$driver"} \
  timeout 600 xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" \
  sh -c 'echo $$ >"$1"; exec "$2"' idle "$work/pid" "$program" >"$work/log" 2>&1 &
runner=$!

# Up to three minutes for the script to reach the screen (a loaded machine plays it slowly),
# then a second for the picture it takes there to be done with.
deadline=$((SECONDS + 180))
until [ -s "$work/at-rest.png" ]; do
  if ! kill -0 "$runner" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    cat "$work/log" >&2
    echo "the $screen screen was not reached" >&2
    exit 1
  fi
  sleep 0.1
done
sleep 1
pid=$(cat "$work/pid")
xpid=$(pgrep -n -x Xvfb -P "$(pgrep -P "$runner" -x xvfb-run || echo "$runner")" 2>/dev/null || true)
tick=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
start=$(date +%s.%N)
p0=$(cpu "$pid")
x0=$([ -n "$xpid" ] && cpu "$xpid" || echo 0)
sleep "$seconds"
p1=$(cpu "$pid")
x1=$([ -n "$xpid" ] && cpu "$xpid" || echo 0)
end=$(date +%s.%N)
grep -F "Window: first frame shown" "$work/log"
touch "$work/measured"
echo "screen: $screen"
awk -v p="$((p1 - p0))" -v x="$((x1 - x0))" -v t="$tick" -v s="$start" -v e="$end" -v cores="$(nproc)" \
  -v xs="${xpid:+1}" 'BEGIN {
    w = e - s
    printf "program: %.1f%% of one core over %.1f s (%d cores)\n", 100 * p / t / w, w, cores
    if (xs) printf "Xvfb:    %.1f%% of one core\n", 100 * x / t / w
  }'
if [ -n "$limit" ]; then
  awk -v p="$((p1 - p0))" -v t="$tick" -v s="$start" -v e="$end" -v l="$limit" \
    'BEGIN { exit !(100 * p / t / (e - s) <= l) }' || { echo "above $limit%" >&2; exit 1; }
fi
