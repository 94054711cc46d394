#!/usr/bin/env bash
# Screenshots of the real program: runs quorvane under Xvfb at a window size, plays a scripted
# input file (see src/platform/sdl/input_script.h) and leaves the PNG frames it asks for.
# Usage: tools/screenshot.sh [-s WIDTHxHEIGHT] [-o OUTPUT_FOLDER] [-b BUILD_FOLDER]
#                            [-c SETTINGS_INI] [-p PROGRAM] [SCRIPT]
#   Without a script: the title's prompt once the intro has played, as startup.png. Shot
#   paths in the script are taken from the output folder. Exits non-zero when the program
#   fails or a requested PNG is missing. -c starts the program with that settings file; -p
#   names the build's program to run (quorvane, or quorvane-devtools with its test tools).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
size=1280x720
out=$PWD
build=${QV_BUILD_DIR:-"$root/build"}
settings=
name=quorvane
while getopts "s:o:b:c:p:" opt; do
  case $opt in
    s) size=$OPTARG ;;
    o) out=$OPTARG ;;
    b) build=$OPTARG ;;
    c) settings=$OPTARG ;;
    p) name=$OPTARG ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $size =~ ^[1-9][0-9]{0,4}x[1-9][0-9]{0,4}$ ]] || { echo "bad size: $size" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=$(cd "$build" 2>/dev/null && pwd) || { echo "no build folder" >&2; exit 2; }
[[ $name =~ ^quorvane(-devtools)?$ ]] || { echo "bad program: $name" >&2; exit 2; }
program="$build/$name"
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/setup.sh installs xvfb)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -ge 1 ]; then
  script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  script="$work/startup.txt"
  printf 'expect PRESS ANY BUTTON 1800\nwait 1\nshot startup.png\nwait 1\n' >"$script"
fi
# The shots the script asks for, to check afterwards.
mapfile -t shots < <(sed -n 's/^[[:space:]]*shot[[:space:]]\+\([^[:space:]]*\).*/\1/p' "$script")
for s in "${shots[@]}"; do rm -f "$out/$s"; done

mkdir -p "$work/data" "$work/home"
[ -z "$settings" ] || cp "$settings" "$work/data/HalvexSettings.ini"
# A fresh data root, the fonts from assets/, the software renderer as on any headless display.
(cd "$out" && env QUORVANE_DATA_ROOT="$work/data" XDG_DATA_HOME="$work/home" \
  QUORVANE_FONT_DIR="$root/assets" QUORVANE_WINDOW_SIZE="$size" QUORVANE_INPUT_SCRIPT="$script" \
  SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
  timeout 900 xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" "$program") >"$work/log" 2>&1 || {
  cat "$work/log" >&2
  echo "the program failed" >&2
  exit 1
}
status=0
for s in "${shots[@]}"; do
  if [ -s "$out/$s" ]; then echo "$out/$s"; else echo "missing: $out/$s" >&2; status=1; fi
done
exit $status
