#!/usr/bin/env bash
# The Linux program's answers for one browser test case: runs <program> (its Content beside it),
# keeps its standard output as <program dir>/stdout.txt and its picture three seconds after the
# first drawn frame as <program dir>/shot.png, then ends it with Escape (exit code 0 expected).
# Given a point <x> <y> of the window, it first clicks there and keeps the picture once the walk is
# over (3.5 s later) as <program dir>/walked.png: where a click or a tap on the page must take the
# player too.
# Starting, screenshots and quitting are the shared program helper's (tests/support/program.sh).
# Usage: tests/web/linux_reference.sh <program> [<x> <y>]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/program.sh
source "$(dirname "$0")/../support/program.sh"
program_need_display "$0" "$@"

program=$(realpath "$1")
answers=$(dirname "$program")
run=$(mktemp -d)
trap 'program_stop "$run"; rm -rf "$run"' EXIT
program_start "$run" "$program"
window=$(program_window "$run")
program_screenshot_drawn "$run" "$run/first.png"
# The browser's picture is taken a few seconds into the idle animation too.
sleep 3
program_screenshot "$run" "$answers/shot.png"
if [ $# -ge 3 ]; then
    xdotool mousemove --window "$window" "$2" "$3" click 1
    sleep 3.5
    program_screenshot "$run" "$answers/walked.png"
fi
program_quit "$run"
cp "$run/stdout" "$answers/stdout.txt"
