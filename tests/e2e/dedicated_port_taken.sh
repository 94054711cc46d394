#!/usr/bin/env bash
# A dedicated host, a server directory and a private directory started on a port that another
# program already listens on (a first dedicated host): each must say why in its log and end by
# itself with a non-zero code, where it once ran on with no listener until it was stopped.
# Waits on conditions with deadlines, never on fixed sleeps.
set -u
bin=$1
work=$(mktemp -d)
holder=
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$holder" ] && kill -KILL "$holder" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
port=
listening() {
  grep -q ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
# run NAME [ENV...] &: the program as a dedicated host on a data root of its own.
run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  exec env -u QUORVANE_DIRECTORY_HOST -u QUORVANE_PRIVATE_DIRECTORY_HOST -u QUORVANE_GALAXY_NAME \
    HOME="$work/$name" QUORVANE_DATA_ROOT="$work/$name" QUORVANE_DEDICATED_HOST=1 \
    QUORVANE_LISTEN_PORT="$port" "$@" "$bin" >"$work/$name.log" 2>&1
}
# The first host takes a random port; one that another test's program holds already is
# given up for another.
for _ in $(seq 1 20); do
  port=$((20000 + RANDOM % 20000))
  listening && continue
  run holder QUORVANE_GALAXY_NAME=Holder &
  holder=$!
  for _ in $(seq 1 600); do
    listening && break
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.1
  done
  # Listening, and the listener is the first host: it still runs.
  listening && kill -0 "$holder" 2>/dev/null && break
  kill -KILL "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=
done
[ -n "$holder" ] || { echo "the first host never listened:"; cat "$work/holder.log"; exit 1; }

for mode in QUORVANE_GALAXY_NAME=Vega QUORVANE_DIRECTORY_HOST=1 QUORVANE_PRIVATE_DIRECTORY_HOST=1; do
  name=${mode%%=*}
  run "$name" "$mode" &
  pid=$!
  deadline=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$name: still running after 60 s on a taken port:"
    cat "$work/$name.log"
    exit 1
  fi
  wait "$pid"
  rc=$?
  pid=
  [ "$rc" -ne 0 ] || { echo "$name: ended with 0 on a taken port:"; cat "$work/$name.log"; exit 1; }
  grep -q "Dedicated host did not start: Could not open TCP port" "$work/$name.log" ||
    { echo "$name: no reason in its log:"; cat "$work/$name.log"; exit 1; }
done
kill -0 "$holder" 2>/dev/null || { echo "the first host ended:"; cat "$work/holder.log"; exit 1; }
echo "a dedicated host, a directory and a private directory on a taken port said why and failed"
