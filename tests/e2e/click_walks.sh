#!/usr/bin/env bash
# A left click on the ground sends the player walking, and the camera follows it: while it walks the
# whole picture shifts, far more than the idle animation alone changes it. Escape then ends the
# program with exit code 0.
# Usage: tests/e2e/click_walks.sh <program>
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/program.sh
source "$(dirname "$0")/../support/program.sh"
program_need_display "$0" "$@"

run=$(mktemp -d)
trap 'program_stop "$run"; rm -rf "$run"' EXIT
program_start "$run" "$1"

# Pixels that differ between two screenshots by more than a little noise.
changed() {
    local count
    count=$(compare -metric AE -fuzz 2% "$run/$1.png" "$run/$2.png" null: 2>&1 >/dev/null) || true
    [[ $count =~ ^[0-9]+$ ]] || program_fail "$run" "compare $1 $2: $count"
    echo "$count"
}

window=$(program_window "$run")
program_screenshot_drawn "$run" "$run/first.png"

# The player stands on its start node at the window's centre; only its idle animation moves.
sleep 1
program_screenshot "$run" "$run/idle1.png"
sleep 0.4
program_screenshot "$run" "$run/idle2.png"
idle=$(changed idle1 idle2)

# (572, 447) is where the ground point (8, 0, 4), navigation node 6, is drawn from the start: a walk
# of two links, 16 units, about 1.6 s.
xdotool mousemove --window "$window" 572 447 click 1
sleep 0.4
program_screenshot "$run" "$run/walk1.png"
sleep 0.4
program_screenshot "$run" "$run/walk2.png"
first=$(changed idle2 walk1)
second=$(changed walk1 walk2)

# 1% of the 800x600 window, and well above what the idle animation changes.
floor=$((800 * 600 / 100))
threshold=$((idle * 4 > floor ? idle * 4 : floor))
echo "changed pixels: idle $idle, after the click $first, while walking $second" \
    "(threshold $threshold)"
[ "$first" -gt "$threshold" ] ||
    program_fail "$run" "the picture did not move after the click ($first pixels)"
[ "$second" -gt "$threshold" ] ||
    program_fail "$run" "the picture did not move while walking ($second pixels)"

program_quit "$run"
echo "PASS: a click moved the view while the player walked; exit code 0 after Escape"
