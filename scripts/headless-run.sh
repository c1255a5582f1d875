#!/usr/bin/env bash
# Shows that the program works on a machine with no screen: runs it inside a virtual display,
# saves a screenshot, ends it with an Escape key press and reports its exit code.
# Usage: scripts/headless-run.sh <program> <screenshot.png> [seconds to run, default 3]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
screenshot=$2
seconds=${3:-3}

if [ -z "${DISPLAY:-}" ]; then
    exec "$here/../tests/support/with-xvfb.sh" "$0" "$@"
fi

"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^dont crash$' | head -n 1)
sleep "$seconds"
import -window "$window" "$screenshot"
xdotool key --window "$window" Escape

status=0
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
wait "$pid" || status=$?
trap - EXIT
echo "dont-crash ran for ${seconds}s headless; screenshot saved to $screenshot; exit code $status"
exit "$status"
