#!/usr/bin/env bash
# The Linux program's answers for one browser test case: runs <program> (its Content beside it) in
# the current display, keeps its standard output as <program dir>/stdout.txt and its picture three
# seconds after the window shows as <program dir>/shot.png, then ends it with Escape.
# Usage: tests/web/linux_reference.sh <program>   (inside a display: tests/support/with-xvfb.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/program.sh
source "$here/../support/program.sh" # start_program, wait_for_window, screenshot, quit_with_escape
program=$(realpath "$1")
start_program "$program"
wait_for_window
sleep 3
screenshot shot
quit_with_escape
cp "$work/shot.png" "$(dirname "$program")/shot.png"
cp "$work/stdout" "$(dirname "$program")/stdout.txt"
