#!/usr/bin/env bash
# The desktop program under Xvfb: a scripted run moves the pointer, takes two frames and
# quits by itself; both PNGs have the window's size and are not blank. Frames are held to 60
# a second: the first shot, 3 s or more in, is the intro with the title art faded in; the
# second, 6.3 s or more in, the title screen after it. Skipped (77) where Xvfb is not installed.
set -u
build=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '# pointer over the screen, then two frames\nmove 640 360\nwait 180\nshot first.png\nwait 200\nshot second.png\n' >"$out/script.txt"
bash "$(dirname "$0")/../../tools/screenshot.sh" -s 960x540 -o "$out" -b "$build" "$out/script.txt" || exit 1
for f in first second; do
  "$build/tools/quorvane-png-check" "$out/$f.png" 960 540 || exit 1
done
echo "screenshots taken"
