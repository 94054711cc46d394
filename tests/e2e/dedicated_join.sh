#!/usr/bin/env bash
# The real program as a dedicated host opens its lobby on a loopback port, and a test client
# joins its roster over TCP with "Join" and "CompleteJoin". Waits on conditions with deadlines.
set -u
bin=$1 client=$2
root=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
port=$("$client" --free-port)
[ "${port:-0}" -gt 0 ] || { echo "no free loopback port"; exit 1; }
log="$root/host.log"
mkdir -p "$root/data"
env -u QUORVANE_DIRECTORY_HOST -u QUORVANE_PRIVATE_DIRECTORY_HOST HOME="$root/home" \
  QUORVANE_DEDICATED_HOST=1 QUORVANE_GALAXY_NAME=Test QUORVANE_LISTEN_PORT=$port \
  QUORVANE_DATA_ROOT="$root/data" "$bin" >"$log" 2>&1 &
pid=$!
listening=
for _ in $(seq 1 200); do
  if ss -ltn 2>/dev/null | grep -q "127.0.0.1:$port\|0.0.0.0:$port\|\*:$port"; then listening=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$listening" ] || { echo "the dedicated host does not listen on $port"; cat "$log"; exit 1; }
# The state line is written in the frame that opened the port; the log may not hold it yet.
hosting=
for _ in $(seq 1 100); do
  grep -q "QVNet state=1," "$log" && { hosting=1; break; }
  sleep 0.1
done
[ -n "$hosting" ] || { echo "no hosting state line"; cat "$log"; exit 1; }
out=$("$client" "$port") || { echo "join failed: $out"; cat "$log"; exit 1; }
echo "$out"
ok=
for _ in $(seq 1 100); do
  grep -q "QVNet event=1" "$log" && { ok=1; break; }
  sleep 0.1
done
[ -n "$ok" ] || { echo "the host saw no connection"; cat "$log"; exit 1; }
kill -TERM "$pid"; wait "$pid"; rc=$?; pid=
[ "$rc" -eq 0 ] || { echo "host exit code $rc"; cat "$log"; exit 1; }
echo "dedicated host listened and a client joined its roster"
