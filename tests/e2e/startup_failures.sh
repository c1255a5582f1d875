#!/usr/bin/env bash
# Start-up that cannot get what it needs says so and ends with a non-zero exit code, instead of
# running on with a null window: with no display, the window library's error (its two lines) and
# then one line of ours; with a driver that offers no OpenGL 3.3 core context, the same. No
# window is left behind and no sanitizer has anything to say.
# Usage: tests/e2e/startup_failures.sh <program>
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/program.sh
source "$(dirname "$0")/../support/program.sh"
program_cases "$0" "$@"
program=$(realpath "$1")

# run_case <name> <our last line> <command...>: runs the command and checks that it ends by itself
# within 60 s with a failure, having printed the window library's report, then our line, and
# nothing else.
run_case() {
    local name=$1 ours=$2
    shift 2
    run=$work/$name
    mkdir -p "$run"
    program_start "$run" "$@" || return 1
    local status why=""
    status=$(program_wait_end "$run" 60) || why="still running after 60 s"
    local lines
    mapfile -t lines <"$run/stdout"
    if [ -n "$why" ]; then
        :
    elif [ "$status" -eq 0 ]; then
        why="exit code 0, not a failure"
    elif program_has_sanitizer_report "$run"; then
        why="sanitizer report"
    elif [ "${#lines[@]}" -ne 3 ]; then
        why="${#lines[@]} lines of output, not 3"
    elif ! [[ ${lines[0]} =~ ^Something\ happened\ in\ GLFW:\ [0-9]+$ ]] ||
        [ -z "${lines[1]}" ]; then
        why="the window library's error is not reported first"
    elif [ "${lines[2]}" != "$ours" ]; then
        why="the last line is not: $ours"
    elif xdotool search --name '^dont crash$' >/dev/null 2>&1; then
        why="a window was left behind"
    fi
    if [ -n "$why" ]; then
        program_report "$run" "[$name] $why"
    else
        echo "exit code $status; ${lines[0]} / ${lines[1]} / ${lines[2]}"
    fi
}

check no-display run_case no-display "Could not initialise GLFW; is there a display?" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$program"
check no-gl-3.3-core run_case no-gl-3.3-core \
    "Could not create the 800x600 window with an OpenGL 3.3 core context." \
    env MESA_GL_VERSION_OVERRIDE=3.2 "$program"
checks_verdict startup_failures
