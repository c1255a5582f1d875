#!/usr/bin/env bash
# Soak: runs the program in a virtual display for a set time while clicking at random points inside
# and outside its window several times a second, then reports clicks sent, CPU time used and
# resident memory. Fails on a crash, a sanitizer report, a program that does not end on Escape, a
# non-zero exit, or resident memory that grows by more than 1 MiB after the first 10 seconds (a
# steady frame allocates nothing; only move orders do, and they replace what they allocate).
# Usage: scripts/soak.sh <program> [seconds, default 60]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
seconds=${2:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 <program> [seconds]" >&2
    exit 2
fi

if [ -z "${DISPLAY:-}" ]; then
    exec "$here/../tests/support/with-xvfb.sh" "$here/soak.sh" "$program" "$seconds"
fi

log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$log"' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program output (last 40 lines)"
    tail -n 40 "$log"
    exit 1
}
alive() { kill -0 "$pid" 2>/dev/null; }
# Empty once the process is gone.
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true; }
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$pid/stat" 2>/dev/null || true
}

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^dont crash$' | head -n 1) || true
[ -n "$window" ] || fail "no window named 'dont crash' within 30 s"

RANDOM=12345 # the same click pattern every run
clicks=0
start=$(date +%s)
baseline=""
peak=0
while [ $(($(date +%s) - start)) -lt "$seconds" ]; do
    alive || fail "the program died after $clicks clicks"
    # Mostly inside the 800x600 window, sometimes outside it on the 1024x768 screen.
    x=$((RANDOM % 1024))
    y=$((RANDOM % 768))
    xdotool mousemove "$x" "$y" click 1 2>/dev/null || true
    clicks=$((clicks + 1))
    if [ $(($(date +%s) - start)) -ge 10 ]; then
        rss=$(rss_kib)
        [ -n "$rss" ] || fail "the program died after $clicks clicks"
        [ -n "$baseline" ] || baseline=$rss
        [ "$rss" -gt "$peak" ] && peak=$rss
    fi
    sleep 0.2
done

alive || fail "the program died after $clicks clicks"
end_rss=$(rss_kib)
cpu=$(cpu_seconds)
baseline=${baseline:-$end_rss}
[ "$peak" -gt 0 ] || peak=$end_rss
xdotool key --window "$window" Escape
for _ in $(seq 100); do
    alive || break
    sleep 0.1
done
alive && fail "still running 10 s after Escape"
status=0
wait "$pid" || status=$?

echo "soak: ${seconds}s, $clicks clicks, ${cpu}s CPU, resident ${baseline} KiB at 10 s," \
    "${end_rss} KiB at the end, peak after 10 s ${peak} KiB, exit code $status"
if grep -q -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer' -e 'runtime error:' "$log"; then
    fail "sanitizer report"
fi
[ "$status" -eq 0 ] || fail "exit code $status"
grows=$((peak - baseline))
[ "$grows" -le 1024 ] || fail "resident memory grew by ${grows} KiB after the first 10 seconds"
echo "PASS"
