#!/usr/bin/env bash
# A hosted game played through the screens by two real programs under one Xvfb: the host
# (hosted_host.txt) hosts a galaxy with NPCs, the guest (hosted_guest.txt) joins it by address;
# both choose a race and a colour and Ready, the host starts once its lobby shows the guest
# ready, and both play round 1 on the map (zoom, pan by keys and by drag, select their star,
# put a fleet together, choose its destination, queue it, submit) and must see round 2 with
# its report (the turn log opens on it; the report each seat keeps names the fleet's combat).
# The host must accept every order: its log holds no refusal line. A text, button or star a
# script expects and does not find fails the run, named in the log. Waits on conditions with
# deadlines, never on fixed sleeps. Skipped (77) where Xvfb is not installed. Screenshots are
# kept when QV_SHOT_DIR names a folder.
. "$(dirname "$0")/window_run.sh" "$1"
hpid= gpid=
stop_programs() { stop "$gpid"; stop "$hpid"; }

# The lobby's and the map's tips are their own tests; here they would hold the controls.
tips_off host guest
sed "s/@PORT@/$port/g" "$here/hosted_guest.txt" > "$work/guest.txt"
(program host "$here/hosted_host.txt" 900 QUORVANE_LISTEN_PORT="$port") >"$work/host.log" 2>&1 &
hpid=$!

# The guest starts once the host listens and is ready in its lobby (it writes this shot then),
# so the host's lobby sees the guest's seat arrive unready and then turn ready.
deadline=$((SECONDS + 300))
until listening && [ -s "$work/host/hosted-host-ready.png" ]; do
  kill -0 "$hpid" 2>/dev/null || fail "the host ended before it was ready in its lobby"
  [ $SECONDS -ge $deadline ] && fail "the host was not listening and ready within 300 s"
  sleep 0.2
done
(program guest "$work/guest.txt" 900) >"$work/guest.log" 2>&1 &
gpid=$!

# Both play round 1; each writes its round-2 shot once it sees round 2 with its report.
deadline=$((SECONDS + 720))
until [ -s "$work/host/hosted-host-round2.png" ] && [ -s "$work/guest/hosted-guest-round2.png" ]; do
  kill -0 "$hpid" 2>/dev/null || fail "the host ended before both saw round 2"
  kill -0 "$gpid" 2>/dev/null || break
  [ $SECONDS -ge $deadline ] && fail "round 2 was not reached within 720 s"
  sleep 0.2
done
wait "$gpid"
rc=$?
gpid=
[ "$rc" -eq 0 ] || fail "the guest run ended with $rc"
grep -qF "Input script: played to its end" "$work/guest.log" ||
  fail "the guest's script did not play to its end"
# The host's script holds at its last wait once it has seen round 2.
deadline=$((SECONDS + 120))
until [ -s "$work/host/hosted-host-round2.png" ]; do
  kill -0 "$hpid" 2>/dev/null || fail "the host ended before it saw round 2"
  [ $SECONDS -ge $deadline ] && fail "the host did not see round 2"
  sleep 0.2
done
kill -0 "$hpid" 2>/dev/null || fail "the host ended before the guest was done"
kill -TERM "$hpid" 2>/dev/null
wait "$hpid" 2>/dev/null
hpid=
keep_shots
if grep -a " refused player=" "$work/host.log"; then fail "the host refused an order"; fi
cmp -s "$work/host/hosted-host-zoomed.png" "$work/host/hosted-host-dragged.png" &&
  fail "the drag across the map did not pan it"
[ -s "$work/host/hosted-host-territory.png" ] || fail "the host wrote no zoomed-out shot"
grep -aq "Input script line" "$work/host.log" && fail "a host script step failed"
# Each seat keeps the report of round 1, with its fleet's combat row and the row's text.
for who in host guest; do
  report=$(find "$work/$who" -path '*/Turn1/*' -name '*.hxl' | head -n 1)
  [ -n "$report" ] || fail "the $who kept no report of round 1"
  [ -n "${QV_SHOT_DIR:-}" ] && cp "$report" "$QV_SHOT_DIR/hosted-$who-round1.hxl"
  grep -aqE '^RESULT\|[0-9]+\|[0-9]+\|[0-9]+\|[0-9]+\|[0-9]+\|32\|' "$report" ||
    fail "the $who's report of round 1 has no combat row"
  grep -aqE '^REPORTMETA\|.*(Combat|No combat|Incoming force)' "$report" ||
    fail "the $who's report of round 1 has no combat text"
done
echo "hosted window: host and guest played round 1 through the screens and reached round 2"
