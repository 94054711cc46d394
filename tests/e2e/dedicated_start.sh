#!/usr/bin/env bash
# Starts the real program as a dedicated host on a fresh data root, waits until its network
# step has run, then stops it with SIGTERM: it must still be running and then exit cleanly.
# Waits on conditions with a deadline, never on a fixed sleep.
set -u
bin=$1
root=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
env -u QUORVANE_DIRECTORY_HOST -u QUORVANE_PRIVATE_DIRECTORY_HOST -u QUORVANE_GALAXY_NAME \
  HOME="$root/home" QUORVANE_DEDICATED_HOST=1 QUORVANE_DATA_ROOT="$root" "$bin" >"$root/out.log" 2>&1 &
pid=$!
started=
for _ in $(seq 1 300); do
  grep -qF "QVNet state=" "$root/out.log" && { started=1; break; }
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$started" ]; then
  echo "host did not reach its network step:"; cat "$root/out.log"; exit 1
fi
if ! kill -0 "$pid" 2>/dev/null; then
  echo "host exited early:"; cat "$root/out.log"; exit 1
fi
kill -TERM "$pid"
wait "$pid"; rc=$?
pid=
if [ "$rc" -ne 0 ]; then echo "exit code $rc"; cat "$root/out.log"; exit 1; fi
# Start-up wrote the language setting through the ini code.
grep -q '^Language *= *"\?en"\?' "$root/HalvexSettings.ini" || { echo "no language setting"; ls -la "$root"; exit 1; }
echo "dedicated host started and stopped cleanly"
