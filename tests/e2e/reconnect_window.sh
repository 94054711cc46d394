#!/usr/bin/env bash
# Losing a connection and coming back, through the screens of two real programs under one
# Xvfb. A host (NPCs off) and a guest joining by address play round 1 as hosted_window.sh does
# (its two scripts, then reconnect_host.txt and reconnect_guest.txt). In round 2 the guest
# drafts a fleet and is killed (SIGKILL) before it submits; started again on its data root
# (reconnect_guest_offline.txt) it opens its cached campaign offline from the title, finds its
# draft, reconnects and submits, and round 2 resolves with its order. In round 3 the guest
# passes by reconnecting, and once its pass is stored the host program is stopped (SIGTERM)
# and started again (reconnect_host_restart.txt): it opens the campaign from the title's
# chooser, the guest syncs through its screens once the host is back, both Ready, the host
# resumes with the guest's stored pass counted, submits, and both see round 4. Then the host's newest
# checkpoint and the guest's newest cache must open again, and no log may hold an error. Waits on conditions with deadlines, never on
# fixed sleeps. Skipped (77) where Xvfb is not installed. Screenshots are kept when
# QV_SHOT_DIR names a folder.
. "$(dirname "$0")/window_run.sh" "$1"
hpid= gpid=
stop_programs() { stop "$gpid"; stop "$hpid"; }
# The shots, and the logs and the list of every file the programs left.
keep_shots() {
  if [ -n "${QV_SHOT_DIR:-}" ]; then
    cp "$work"/host/*.png "$work"/guest/*.png "$QV_SHOT_DIR"/ 2>/dev/null
    cp "$work"/*.log "$QV_SHOT_DIR"/ 2>/dev/null
    (cd "$work" && find host guest -type f | sort) > "$QV_SHOT_DIR/files.txt"
  fi
}
# await PID SECONDS WHAT CHECK...: until CHECK holds, while PID runs, within SECONDS.
await() {
  local pid=$1 limit=$2 what=$3 deadline=$((SECONDS + $2))
  shift 3
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before $what"
    [ $SECONDS -ge $deadline ] && fail "not within $limit s: $what"
    sleep 0.2
  done
}
shown() { [ -s "$1" ]; }  # a shot the program wrote
stored() { [ -n "$(find "$work/host" -path "*/Host/Turn$1/Master_BeginningState.hxl")" ]; }
inboxed() { [ -n "$(find "$work/host" -path "*/Host/Inbox/Turn$1/Player_*.hxo")" ]; }

back() { listening && shown "$1"; }  # the host listens and has written the shot

# The lobby's and the map's tips are their own tests; here they would hold the controls.
tips_off host guest
# Round 1 is hosted_window.sh's, without the host's final hold and the guest's quit.
without_last() {  # without_last SCRIPT LINE: the script less its last line, which must be LINE
  [ "$(tail -n 1 "$1")" = "$2" ] || { echo "$1 no longer ends with \"$2\""; exit 1; }
  sed '$d' "$1"
}
# Without NPCs: an NPC faction of a random galaxy can take every star of the guest by round 3,
# and an eliminated guest leaves the galaxy before the rounds this test plays. Alone, the host
# then waits for its guest to start.
npcs_off() {
  grep -qx 'expect NPCs: ON 120' "$1" && grep -qx 'expect Start \[F7\] 300' "$1" ||
    { echo "$1 no longer has the lines where NPCs are turned off"; exit 1; }
  sed -e '/^expect NPCs: ON 120$/a click NPCs: ON\nexpect NPCs: OFF 120' \
    -e '0,/^expect Start \[F7\] 300$/s//expect Start (waiting) 300/' "$1"
}
npcs_off "$here/hosted_host.txt" > "$work/host-round1.txt" || exit 1
{ without_last "$work/host-round1.txt" "wait 36000"; cat "$here/reconnect_host.txt"; } \
  > "$work/host.txt" || exit 1
{ without_last "$here/hosted_guest.txt" "quit" | sed "s/@PORT@/$port/g"
  cat "$here/reconnect_guest.txt"; } > "$work/guest.txt" || exit 1
# run NAME SCRIPT [ENV...] &: the program on NAME's data root playing SCRIPT, within limit
# ("-": none, for a SIGKILL that must reach the program itself). Always run in the background:
# it execs away the shell it runs in.
limit=900
run() { program "$1" "$2" "$limit" "${@:3}"; }
run host "$work/host.txt" QUORVANE_LISTEN_PORT="$port" >"$work/host.log" 2>&1 &
hpid=$!

# The guest starts once the host listens and is ready in its lobby.
await "$hpid" 300 "the host listened, ready in its lobby" back "$work/host/hosted-host-ready.png"
# This guest is killed, so its pid must be the program's own; the test's deadlines bound it.
limit=-
run guest "$work/guest.txt" >"$work/guest.log" 2>&1 &
gpid=$!
limit=900

# (a) The guest drafts round 2 and is killed before it submits; its draft is on disk.
await "$gpid" 900 "the guest drafted round 2" shown "$work/guest/reconnect-guest-drafted.png"
kill -KILL "$gpid"
wait "$gpid" 2>/dev/null
gpid=
draft=$(find "$work/guest" -name 'Draft_Player_*.hxd' | head -n 1)
[ -n "$draft" ] || fail "the killed guest left no draft"
grep -aq '^TURN|2|COUNT|1' "$draft" || fail "the killed guest's draft is not its round-2 fleet"
kill -0 "$hpid" 2>/dev/null || fail "the host ended when the guest was killed"

run guest "$here/reconnect_guest_offline.txt" >"$work/guest2.log" 2>&1 &
gpid=$!
await "$gpid" 900 "the restarted guest saw round 3" shown "$work/guest/reconnect-guest-round3.png"
await "$hpid" 300 "the host saw round 3" shown "$work/host/reconnect-host-round3.png"
# Round 2 resolved with the order the guest drafted before the kill: its report of round 2
# holds its fleet's combat row.
report=$(find "$work/guest" -path '*/Turn2/*' -name '*.hxl' | head -n 1)
[ -n "$report" ] || fail "the guest kept no report of round 2"
grep -aqE '^RESULT\|[0-9]+\|[0-9]+\|[0-9]+\|[0-9]+\|[0-9]+\|32\|' "$report" ||
  fail "the guest's report of round 2 has no combat row: its order was lost"

# (b) The guest passes round 3 once the host has stored the round; the host program is
# stopped as soon as the pass is stored, and started again on its data root.
await "$hpid" 300 "the host stored round 3" stored 3
echo ready > "$work/guest/round3-stored"
await "$gpid" 900 "the guest passed round 3" shown "$work/guest/reconnect-guest-submitted3.png"
await "$hpid" 300 "the host stored the guest's pass" inboxed 3
kill -TERM "$hpid"
wait "$hpid" 2>/dev/null
hpid=
run host "$here/reconnect_host_restart.txt" QUORVANE_LISTEN_PORT="$port" \
  >"$work/host2.log" 2>&1 &
hpid=$!
await "$hpid" 300 "the restarted host listened with its campaign back" \
  back "$work/host/reconnect-host-restored.png"
# The guest, offline meanwhile, reconnects through its screens now.
echo back > "$work/guest/host-back"
await "$gpid" 900 "the guest saw round 4" shown "$work/guest/reconnect-guest-round4.png"
await "$hpid" 300 "the restarted host saw round 4" shown "$work/host/reconnect-host-round4.png"
wait "$gpid"
rc=$?
gpid=
[ "$rc" -eq 0 ] || fail "the restarted guest's run ended with $rc"
grep -qF "Input script: played to its end" "$work/guest2.log" ||
  fail "the restarted guest's script did not play to its end"
await "$hpid" 300 "the restarted host stored round 4" stored 4
kill -TERM "$hpid"
wait "$hpid" 2>/dev/null
hpid=

# The host's newest checkpoint loads, and the guest's newest cache opens, each in a run of
# its own that closes the program itself.
run host "$here/reconnect_host_check.txt" QUORVANE_LISTEN_PORT="$port" >"$work/host3.log" 2>&1 &
hpid=$!
run guest "$here/reconnect_guest_check.txt" >"$work/guest3.log" 2>&1 &
gpid=$!
for who in host guest; do
  if [ "$who" = host ]; then wait "$hpid"; else wait "$gpid"; fi
  rc=$?
  [ "$rc" -eq 0 ] || fail "the $who's check run ended with $rc"
  grep -qF "Input script: played to its end" "$work/${who}3.log" &&
    fail "the $who's check run did not close the program itself"
done
hpid=
gpid=
keep_shots

# No program logged an error: no refused order or message, no failed write or load. The
# sound library's complaints about a machine without a sound card are not the program's.
for log in host host2 host3 guest guest2 guest3; do
  grep -aq "Input script line" "$work/$log.log" && fail "$log: a script step failed"
  if grep -avE '^(ALSA lib |Sound off: )' "$work/$log.log" |
    grep -aiE 'refused|rejected|fail|could not|invalid|error|dropped'; then
    fail "$log: an error line"
  fi
done
echo "reconnect window: the killed guest came back from its cache, the restarted host resumed"
