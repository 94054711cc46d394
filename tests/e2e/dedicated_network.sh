#!/usr/bin/env bash
# Starts the real program as a dedicated host and checks that networking started: its state
# trace, the unattended start's verdict on the galaxy name, no socket left open while it waits
# in the menus, and a clean exit on SIGTERM. Waits on conditions with a deadline, never on a
# fixed sleep.
set -u
bin=$1
root=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

# Waits up to 20 s for a line in the log; 1 when it never came.
wait_for() {
  local log=$1 text=$2
  for _ in $(seq 1 200); do
    grep -qF -- "$text" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Runs one dedicated host with the given extra environment and expected unattended-start line.
run() {
  local name=$1 expect=$2
  shift 2
  local data="$root/$name" log="$root/$name.log"
  mkdir -p "$data"
  env -u QUORVANE_DIRECTORY_HOST -u QUORVANE_PRIVATE_DIRECTORY_HOST -u QUORVANE_GALAXY_NAME \
    HOME="$root/home" QUORVANE_DEDICATED_HOST=1 QUORVANE_DATA_ROOT="$data" "$@" "$bin" >"$log" 2>&1 &
  pid=$!
  if ! wait_for "$log" "QVNet state=0,0,0,0 build=2000004"; then
    echo "$name: no network state line"; cat "$log"; return 1
  fi
  if ! wait_for "$log" "$expect"; then
    echo "$name: missing: $expect"; cat "$log"; return 1
  fi
  local sockets
  sockets=$(find "/proc/$pid/fd" -lname 'socket:*' 2>/dev/null | wc -l)
  if [ "$sockets" -ne 0 ]; then
    echo "$name: $sockets sockets open in the menus"; ls -l "/proc/$pid/fd"; return 1
  fi
  kill -TERM "$pid"
  wait "$pid"; local rc=$?
  pid=
  if [ "$rc" -ne 0 ]; then echo "$name: exit code $rc"; cat "$log"; return 1; fi
  if grep -q "QVDedicatedReady" "$log"; then echo "$name: a plain host reported ready"; return 1; fi
  [ -d "$data/Hosted Games" ] || { echo "$name: storage was not started"; ls -la "$data"; return 1; }
  echo "$name: ok"
}

run no-name "Dedicated host requires a valid QUORVANE_GALAXY_NAME." || exit 1
run blank-name "Dedicated host requires a valid QUORVANE_GALAXY_NAME." QUORVANE_GALAXY_NAME="   " || exit 1
echo "dedicated host started networking and stopped cleanly"
