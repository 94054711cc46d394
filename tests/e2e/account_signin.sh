#!/usr/bin/env bash
# Signing in from the title's options menu in the real window under Xvfb, against the local
# account service over real HTTP: a fresh store with one test account, the service on a free
# loopback port, the program pointed at it, and account_signin.txt typing the name and
# password, signing in and out. Waits on conditions with deadlines, never on fixed sleeps.
# QV_E2E_SHOT_DIR=folder keeps the screenshots. Skipped (77) where Xvfb is not installed.
#   account_signin.sh PROGRAM ACCOUNT_SERVICE
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
service=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work=$(mktemp -d)
xpid=
spid=
cleanup() {
  [ -n "$spid" ] && kill -TERM "$spid" 2>/dev/null && wait "$spid" 2>/dev/null
  [ -n "$xpid" ] && kill -TERM "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$1"; cat "$2"; exit 1
}

# The account and the service on a port of its own choosing, ready once it says so.
printf 'Quorvane-pass-26\n' |
  "$service" create-account --db "$work/accounts.db" --username Test_Pilot --iterations 1000 \
    >"$work/create.log" 2>&1 || fail "the account was not created:" "$work/create.log"
"$service" serve --db "$work/accounts.db" --port 0 >"$work/service.out" 2>"$work/service.log" &
spid=$!
deadline=$((SECONDS + 30))
until grep -q '^ready port=[0-9][0-9]*$' "$work/service.out" 2>/dev/null; do
  if ! kill -0 "$spid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    fail "the account service did not start:" "$work/service.log"
  fi
  sleep 0.1
done
port=$(sed -n 's/^ready port=\([0-9][0-9]*\)$/\1/p' "$work/service.out" | head -n 1)

# A display of its own.
. "$here/window_display.sh"
window_display

mkdir -p "$work/data" "$work/home" "$work/run"
(cd "$work/run" && env DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/home" \
  QUORVANE_DATA_ROOT="$work/data" QUORVANE_FONT_DIR="$root/assets" \
  QUORVANE_LOCAL_ACCOUNT_SERVICE="http://127.0.0.1:$port" \
  QUORVANE_WINDOW_SIZE=1280x720 QUORVANE_INPUT_SCRIPT="$here/account_signin.txt" \
  SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tools/lsan_system.supp" \
  timeout 240 "$bin") >"$work/signin.log" 2>&1
rc=$?
if [ -n "${QV_E2E_SHOT_DIR:-}" ]; then
  mkdir -p "$QV_E2E_SHOT_DIR" && cp "$work"/run/*.png "$QV_E2E_SHOT_DIR"/ 2>/dev/null
fi
[ "$rc" -eq 0 ] || fail "the sign-in run ended with $rc:" "$work/signin.log"
grep -qF "Input script: played to its end" "$work/signin.log" &&
  fail "the game did not close the window:" "$work/signin.log"
# The password never reaches the program's log.
grep -qF "Quorvane-pass-26" "$work/signin.log" && fail "the password was logged:" "$work/signin.log"
echo "account sign-in: signed in as Test_Pilot and out again in the real window"
