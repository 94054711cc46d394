#!/usr/bin/env bash
# The text prompt in the real window under Xvfb, played by input scripts: with the player-name
# prompt open, F1 and I open nothing and the typed name and Enter reach it (prompt_window.txt);
# then, each on a fresh start, the help that F1 would open is never drawn and no quick Menu
# button is there to click (both scripts must stop at that check, named in the log). Waits on
# conditions with deadlines, never on fixed sleeps. Skipped (77) where Xvfb is not installed.
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work=$(mktemp -d)
xpid=
cleanup() {
  [ -n "$xpid" ] && kill -TERM "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$here/window_display.sh"
window_display

# run SCRIPT LOG: the program on a fresh data root playing the script; its exit code.
run() {
  rm -rf "$work/data" "$work/home"
  mkdir -p "$work/data" "$work/home"
  printf '[Tutorials]\nEnabled=0\n' >"$work/data/HalvexSettings.ini"
  local port=$((20000 + RANDOM % 20000))
  (cd "$work" && env DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/home" \
    QUORVANE_DATA_ROOT="$work/data" QUORVANE_FONT_DIR="$root/assets" \
    QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$1" \
    QUORVANE_LISTEN_PORT="$port" SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
    timeout 300 "$bin") >"$2" 2>&1
}
fail() {
  echo "$1"; cat "$2"; exit 1
}

run "$here/prompt_window.txt" "$work/prompt.log"
rc=$?
if [ -n "${QV_SHOT_DIR:-}" ]; then cp "$work"/*.png "$QV_SHOT_DIR"/ 2>/dev/null; fi
[ "$rc" -eq 0 ] || fail "the prompt run ended with $rc:" "$work/prompt.log"
grep -qF "Input script: played to its end" "$work/prompt.log" ||
  fail "the script did not play to its end:" "$work/prompt.log"

# The prompt open, then a step that must not succeed: its line is the script's last.
opening='expect PRESS ANY BUTTON 1800
key Return
expect Options 120
click Play
expect Host and Play 300
click Host and Play
expect HOST CONNECTION SETUP 300
key Return
expect PLAYER SETUP 300
wait 2'
printf '%s\nkey F1\nwait 2\nexpect Stats and rules 60\n' "$opening" >"$work/help.txt"
run "$work/help.txt" "$work/help.log"
rc=$?
[ "$rc" -eq 3 ] || fail "with the prompt open, F1 drew the help (run ended $rc, not 3):" "$work/help.log"
grep -qF 'line 13: no drawn text contains "Stats and rules" within 60 frames' "$work/help.log" ||
  fail "the help check did not stop the run:" "$work/help.log"
printf '%s\nclick Menu\n' "$opening" >"$work/menu.txt"
run "$work/menu.txt" "$work/menu.log"
rc=$?
[ "$rc" -eq 3 ] || fail "with the prompt open, the quick Menu took a click (run ended $rc, not 3):" "$work/menu.log"
grep -qF 'line 11: no visible button labelled "Menu"' "$work/menu.log" ||
  fail "the Menu check did not stop the run:" "$work/menu.log"
echo "prompt window: F1, I and the quick Menu did nothing; the name and Enter reached the prompt"
