#!/usr/bin/env bash
# A left click on the ground sends the player walking, and the camera follows it: while it walks the
# whole picture shifts, far more than the idle animation alone changes it; once the player has
# arrived the picture settles where the walk took it. Escape then ends the program with exit
# code 0. Set CLICK_WALKS_KEEP to a file name to keep the screenshot taken before the click.
# Usage: tests/e2e/click_walks.sh <program> [args...]
# (any command that runs the program: scripts/test-windows.sh runs the Windows one under Wine)
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/program.sh
source "$(dirname "$0")/../support/program.sh"
program_script "$0" "$@"

# Pixels that differ between two screenshots by more than a little noise.
changed() {
    picture_changed "$run/$1.png" "$run/$2.png" || program_fail "$run" "cannot compare $1 $2"
}

# Two screenshots 0.4 s apart, named <first>.png and <second>.png in the run directory.
shot_pair() {
    program_screenshot "$run" "$run/$1.png"
    sleep 0.4
    program_screenshot "$run" "$run/$2.png"
}

window=$(program_window "$run")
program_screenshot_drawn "$run" "$run/first.png"

# The player stands on its start node at the window's centre; only its idle animation moves.
sleep 1
shot_pair idle1 idle2
idle=$(changed idle1 idle2)

# (572, 447) is where the ground point (8, 0, 4), navigation node 6, is drawn from the start: a walk
# of two links, 16 units, about 1.6 s.
xdotool mousemove --window "$window" 572 447 click 1
sleep 0.4
shot_pair walk1 walk2
first=$(changed idle2 walk1)
second=$(changed walk1 walk2)

# 1% of the window, and well above what the idle animation changes.
size=$(program_window_size) || program_fail "$run" "cannot tell the window's size"
read -r width height <<<"$size"
floor=$((width * height / 100))
threshold=$((idle * 4 > floor ? idle * 4 : floor))
echo "changed pixels: idle $idle, after the click $first, while walking $second" \
    "(threshold $threshold)"
[ "$first" -gt "$threshold" ] ||
    program_fail "$run" "the picture did not move after the click ($first pixels)"
[ "$second" -gt "$threshold" ] ||
    program_fail "$run" "the picture did not move while walking ($second pixels)"

# Well after the 1.6 s walk the player stands on node 6 and only its idle animation moves again;
# the view stays where the walk took it.
sleep 2
shot_pair arrived1 arrived2
resting=$(changed arrived1 arrived2)
moved=$(changed idle2 arrived1)
echo "changed pixels: after arriving $resting, arrived against before the click $moved"
[ "$resting" -le "$threshold" ] ||
    program_fail "$run" "the picture did not settle after the walk ($resting pixels)"
[ "$moved" -gt "$threshold" ] ||
    program_fail "$run" "the view came to rest where it started ($moved pixels)"
[ -z "${CLICK_WALKS_KEEP:-}" ] || cp "$run/idle1.png" "$CLICK_WALKS_KEEP"

program_quit "$run"
echo "PASS: a click moved the view while the player walked, and it settled where the walk ended;" \
    "exit code 0 after Escape"
