#!/usr/bin/env bash
# The program opens one 800x600 window titled "dont crash", prints only the shaders' logs (empty on
# a good driver: three lines per shader), and an Escape press ends it with exit code 0.
set -euo pipefail
program=$1
work=$(mktemp -d)
"$program" >"$work/stdout" 2>"$work/stderr" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/stdout"; echo "--- stderr"; cat "$work/stderr"; exit 1; }

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^dont crash$' | head -n 1) ||
    fail "no window named 'dont crash'"
[ "$(xdotool search --name '^dont crash$' | wc -l)" -eq 1 ] || fail "more than one window"
geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = "800x600" ] || fail "window is $geometry, not 800x600"

sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended before Escape"
xdotool key --window "$window" Escape
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 5 s after Escape"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"

expected=$(printf '\n\n\n\n\n\n')
[ "$(cat "$work/stdout")" = "$expected" ] && [ "$(wc -l <"$work/stdout")" -eq 6 ] ||
    fail "standard output is not exactly the six shader log lines"
echo "PASS: window 800x600 'dont crash', exit code 0 after Escape, output only shader logs"
