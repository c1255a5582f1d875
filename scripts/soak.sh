#!/usr/bin/env bash
# Soak: runs the program in a virtual display for a set time while clicking at random points inside
# and outside its window several times a second, then reports clicks sent, CPU time used and
# resident memory. Fails on a crash, a sanitizer report, a program that does not end on Escape, a
# non-zero exit, or resident memory that grows by more than 1 MiB after the first 10 seconds (a
# steady frame allocates nothing; only move orders do, and they replace what they allocate).
# Usage: scripts/soak.sh <program> [seconds, default 60]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../tests/support/program.sh
source "$(dirname "$0")/../tests/support/program.sh"
if [ $# -lt 1 ] || [ $# -gt 2 ] || ! [[ ${2:-60} =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 <program> [seconds]" >&2
    exit 2
fi
program_need_display "$0" "$@"
program=$1
seconds=${2:-60}

run=$(mktemp -d)
trap 'program_stop "$run"; rm -rf "$run"' EXIT
program_start "$run" "$program"
pid=$(program_pid "$run")

# Empty once the process is gone.
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true; }
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$pid/stat" 2>/dev/null || true
}
died() { program_fail "$run" "the program $(program_state "$run") after $clicks clicks"; }

program_window "$run" >/dev/null

RANDOM=12345 # the same click pattern every run
clicks=0
start=$(date +%s)
baseline=""
peak=0
while [ $(($(date +%s) - start)) -lt "$seconds" ]; do
    program_running "$run" || died
    # Mostly inside the 800x600 window, sometimes outside it on the 1024x768 screen.
    x=$((RANDOM % 1024))
    y=$((RANDOM % 768))
    xdotool mousemove "$x" "$y" click 1 2>/dev/null || true
    clicks=$((clicks + 1))
    if [ $(($(date +%s) - start)) -ge 10 ]; then
        rss=$(rss_kib)
        [ -n "$rss" ] || died
        [ -n "$baseline" ] || baseline=$rss
        [ "$rss" -gt "$peak" ] && peak=$rss
    fi
    sleep 0.2
done

program_running "$run" || died
end_rss=$(rss_kib)
cpu=$(cpu_seconds)
baseline=${baseline:-$end_rss}
[ "$peak" -gt 0 ] || peak=$end_rss
program_quit "$run" 10

echo "soak: ${seconds}s, $clicks clicks, ${cpu}s CPU, resident ${baseline} KiB at 10 s," \
    "${end_rss} KiB at the end, peak after 10 s ${peak} KiB, exit code 0"
grows=$((peak - baseline))
[ "$grows" -le 1024 ] ||
    program_fail "$run" "resident memory grew by ${grows} KiB after the first 10 seconds"
echo "PASS"
