#!/usr/bin/env bash
# The generated content shows up: the first picture drawn in the window is the scene rather than
# the clear colour, and the player at the centre of the window (the camera looks at it)
# stands out from the floor around it. Escape then ends the program with exit code 0.
# Set SCENE_SHOWS_KEEP to a file name to keep the screenshot.
# Usage: tests/e2e/scene_shows.sh <program> [args...]
# (any command that runs the program: scripts/test-windows.sh runs the Windows one under Wine)
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/program.sh
source "$(dirname "$0")/../support/program.sh"
program_script "$0" "$@"
shot=$run/shot.png

# Mean colour of a rectangle (x,y,w,h) of the screenshot as "r g b", 0 to 255.
mean() {
    picture_mean "$shot" "$1"
}
distance() {
    local r1 g1 b1 r2 g2 b2
    read -r r1 g1 b1 <<<"$1"
    read -r r2 g2 b2 <<<"$2"
    echo $(((r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2)))
}

program_window "$run" >/dev/null
program_screenshot_drawn "$run" "$shot"
[ -z "${SCENE_SHOWS_KEEP:-}" ] || cp "$shot" "$SCENE_SHOWS_KEEP"

program_quit "$run"

# The scene must cover most of the window: little of it is the clear colour.
mostly_scene=yes
clear=$(picture_mostly_scene "$shot") || mostly_scene=no
echo "clear colour covers ${clear}% of the window"
[ "$mostly_scene" = yes ] ||
    program_fail "$run" "the window shows mostly the clear colour (${clear}%)"

# The player's feet are at the centre (400, 300) and its body rises about 60 pixels above them.
# Compare the body with the floor of its own cell on either side, about four units away: it must
# differ by more than 30 levels of colour, and far more than the two floor patches differ.
player=$(mean 388,248,24,48)
left=$(mean 318,248,24,48)
right=$(mean 458,248,24,48)
floors=$(distance "$left" "$right")
echo "player $player, floor left $left, floor right $right"
for floor in "$left" "$right"; do
    apart=$(distance "$player" "$floor")
    if [ "$apart" -le 900 ] || [ "$apart" -le $((8 * floors)) ]; then
        program_fail "$run" "the centre ($player) looks like the floor beside it ($floor)"
    fi
done
echo "PASS: the scene is drawn, the player stands out at the centre; exit code 0 after Escape"
