#!/usr/bin/env bash
# Soak: runs the program in a virtual display for a set time while clicking at random points inside
# and outside its window several times a second, then reports clicks sent, CPU time used and
# resident memory. Fails on a crash, a non-zero exit, or resident memory that grows by more than
# 1 MiB after the first 10 seconds (a steady frame allocates nothing; only move orders do).
# Usage: scripts/soak.sh <program> [seconds, default 60]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
seconds=${2:-60}

if [ -z "${DISPLAY:-}" ]; then
    exec "$here/../tests/support/with-xvfb.sh" "$0" "$program" "$seconds"
fi

log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true; rm -f "$log"' EXIT

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^dont crash$' | head -n 1)
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$pid/status"; }
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$pid/stat"
}

RANDOM=12345 # the same click pattern every run
clicks=0
start=$(date +%s)
baseline=""
peak_after_warmup=0
while [ $(($(date +%s) - start)) -lt "$seconds" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program died after $clicks clicks"; cat "$log"; exit 1; }
    # Mostly inside the 800x600 window, sometimes outside it on the 1024x768 screen.
    x=$((RANDOM % 1024))
    y=$((RANDOM % 768))
    xdotool mousemove "$x" "$y" click 1 2>/dev/null || true
    clicks=$((clicks + 1))
    elapsed=$(($(date +%s) - start))
    if [ "$elapsed" -ge 10 ]; then
        rss=$(rss_kib)
        [ -n "$baseline" ] || baseline=$rss
        [ "$rss" -gt "$peak_after_warmup" ] && peak_after_warmup=$rss
    fi
    sleep 0.2
done

kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program died"; cat "$log"; exit 1; }
end_rss=$(rss_kib)
peak=$(hwm_kib)
cpu=$(cpu_seconds)
xdotool key --window "$window" Escape
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || status=$?
trap - EXIT

baseline=${baseline:-$end_rss}
echo "soak: ${seconds}s, $clicks clicks, ${cpu}s CPU, resident ${baseline} KiB at 10 s," \
     "${end_rss} KiB at the end, peak after warm-up ${peak_after_warmup} KiB, high-water ${peak} KiB," \
     "exit code $status"
grows=$((peak_after_warmup - baseline))
if [ "$status" -ne 0 ]; then echo "FAIL: exit code $status"; cat "$log"; rm -f "$log"; exit 1; fi
if [ "$grows" -gt 1024 ]; then echo "FAIL: resident memory grew by ${grows} KiB after warm-up"; rm -f "$log"; exit 1; fi
rm -f "$log"
echo "PASS"
