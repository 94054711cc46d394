#!/usr/bin/env bash
# The desktop program in a real window under Xvfb, played by tutorial_window.txt: from the
# title into the lobby of a new galaxy, where the introduction tip shows and "All pop-ups"
# closes it; the settings file then holds tips off with topic 1 seen. Waits on conditions
# with deadlines, never on fixed sleeps.
# Skipped (77) where Xvfb is not installed.
. "$(dirname "$0")/window_run.sh" "$1"
(program tutorial "$here/tutorial_window.txt" 240) >"$work/tutorial.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "the tutorial run ended with $rc:" "$work/tutorial.log"
ini="$work/tutorial/HalvexSettings.ini"
[ -f "$ini" ] || fail "no settings file was written:" "$work/tutorial.log"
grep -qx 'Enabled=0' "$ini" || fail "tips are not off in the settings file: $(cat "$ini")" "$work/tutorial.log"
grep -qx 'SeenMask=1' "$ini" || fail "topic 1 is not marked seen: $(cat "$ini")" "$work/tutorial.log"
echo "tutorial window: the introduction tip showed and All pop-ups turned tips off"
