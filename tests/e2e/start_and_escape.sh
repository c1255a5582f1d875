#!/usr/bin/env bash
# The program opens one 800x600 window titled "dont crash", prints only the shaders' logs (empty on
# a good driver: three lines per shader), and an Escape press ends it with exit code 0.
set -euo pipefail
source "$(dirname "$0")/../support/program.sh"
start_program "$1"
wait_for_window

[ "$(xdotool search --name '^dont crash$' | wc -l)" -eq 1 ] || fail "more than one window"
geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = "800x600" ] || fail "window is $geometry, not 800x600"

sleep 1
quit_with_escape

expected=$(printf '\n\n\n\n\n\n')
[ "$(cat "$work/stdout")" = "$expected" ] && [ "$(wc -l <"$work/stdout")" -eq 6 ] ||
    fail "standard output is not exactly the six shader log lines"
echo "PASS: window 800x600 'dont crash', exit code 0 after Escape, output only shader logs"
