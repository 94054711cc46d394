#!/usr/bin/env bash
# Starts the real program as a dedicated host on a fresh data root, lets it run frames,
# then stops it with SIGTERM: it must still be running and then exit cleanly.
set -u
bin=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
QUORVANE_DEDICATED_HOST=1 QUORVANE_DATA_ROOT="$root" "$bin" >"$root/out.log" 2>&1 &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  echo "host exited early:"; cat "$root/out.log"; exit 1
fi
kill -TERM "$pid"
wait "$pid"; rc=$?
if [ "$rc" -ne 0 ]; then echo "exit code $rc"; cat "$root/out.log"; exit 1; fi
# Start-up wrote the language setting through the ini code.
grep -q '^Language *= *"\?en"\?' "$root/HalvexSettings.ini" || { echo "no language setting"; ls -la "$root"; exit 1; }
echo "dedicated host started and stopped cleanly"
