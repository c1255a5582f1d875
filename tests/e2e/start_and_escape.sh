#!/usr/bin/env bash
# The program opens one 800x600 window titled "dont crash", prints only the shaders' logs (empty on
# a good driver: three lines per shader), and an Escape press ends it with exit code 0.
# Usage: tests/e2e/start_and_escape.sh <program> [args...]
# (any command that runs the program: scripts/test-windows.sh runs the Windows one under Wine)
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/program.sh
source "$(dirname "$0")/../support/program.sh"
program_script "$0" "$@"
window=$(program_window "$run")

[ "$(xdotool search --name '^dont crash$' | wc -l)" -eq 1 ] ||
    program_fail "$run" "more than one window"
geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = "800x600" ] || program_fail "$run" "window is $geometry, not 800x600"

sleep 1
program_quit "$run"

cmp -s <(program_stdout_text "$run") <(printf '\n\n\n\n\n\n') ||
    program_fail "$run" "standard output is not exactly the six shader log lines"
echo "PASS: window 800x600 'dont crash', exit code 0 after Escape, output only shader logs"
