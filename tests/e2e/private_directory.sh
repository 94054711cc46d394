#!/usr/bin/env bash
# The real program as a private directory on a loopback port, and test devices over TCP: two
# devices are admitted under guest ids 1 and 2, a bare-nonce signature is refused, and after
# a restart of the directory the first device is admitted under guest id 1 again.
# Waits on conditions with deadlines.
set -u
bin=$1 device=$2
root=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
port=$("$device" --free-port)
[ "${port:-0}" -gt 0 ] || { echo "no free loopback port"; exit 1; }
log="$root/host.log"
mkdir -p "$root/data" "$root/phone" "$root/tablet"

start_host() {
  env -u QUORVANE_DIRECTORY_HOST -u QUORVANE_GALAXY_NAME HOME="$root/home" \
    QUORVANE_DEDICATED_HOST=1 QUORVANE_PRIVATE_DIRECTORY_HOST=1 QUORVANE_LISTEN_PORT=$port \
    QUORVANE_DATA_ROOT="$root/data" "$bin" >>"$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    if ss -ltn 2>/dev/null | grep -q "127.0.0.1:$port\|0.0.0.0:$port\|\*:$port"; then return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the private directory does not listen on $port"; cat "$log"; exit 1
}
stop_host() {
  kill -TERM "$pid"; wait "$pid"; rc=$?; pid=
  [ "$rc" -eq 0 ] || { echo "host exit code $rc"; cat "$log"; exit 1; }
}
# Waits for a host log line.
expect_log() {
  for _ in $(seq 1 100); do
    grep -q "$1" "$log" && return 0
    sleep 0.1
  done
  echo "no host line matching: $1"; cat "$log"; exit 1
}
run_device() {
  out=$("$device" "$port" "$1" "$2")
  [ "$out" = "$3" ] || { echo "device $1 ($2): $out, expected $3"; cat "$log"; exit 1; }
}

start_host
run_device "$root/phone" proof admitted
expect_log "QVNet private admission peer=[0-9]* guest=1$"
run_device "$root/tablet" proof admitted
expect_log "QVNet private admission peer=[0-9]* guest=2$"
run_device "$root/phone" bare refused
expect_log "QVNet private admission refused"
stop_host
: >"$log"
start_host
run_device "$root/phone" proof admitted
expect_log "QVNet private admission peer=[0-9]* guest=1$"
grep -q "guest=2$\|guest=3$" "$log" && { echo "the phone got a new guest id"; cat "$log"; exit 1; }
stop_host
echo "private directory admitted devices by key, refused a bare nonce, kept ids across a restart"
