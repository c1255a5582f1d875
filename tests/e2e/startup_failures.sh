#!/usr/bin/env bash
# Start-up that cannot get what it needs says so and ends with a non-zero exit code, instead of
# running on with a null window: with no display, the window library's error (its two lines) and
# then one line of ours; with a driver that offers no OpenGL 3.3 core context, the same. No
# window is left behind and no sanitizer has anything to say.
# Usage: tests/e2e/startup_failures.sh <program>   (inside a display, see tests/support/with-xvfb.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../support/lsan.supp}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run_case <name> <our last line> <command...>: runs the program with a time limit and checks the
# output: the window library's report, then our line, and nothing else.
run_case() {
    local name=$1 ours=$2
    shift 2
    local status=0
    timeout 60 "$@" >"$work/$name.stdout" 2>"$work/$name.stderr" || status=$?
    local lines
    mapfile -t lines <"$work/$name.stdout"
    local why=""
    if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
        why="exit code $status, not a failure"
    elif grep -q -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer' -e 'runtime error:' \
        "$work/$name.stdout" "$work/$name.stderr"; then
        why="sanitizer report"
    elif [ "${#lines[@]}" -ne 3 ]; then
        why="${#lines[@]} lines of output, not 3"
    elif ! [[ ${lines[0]} =~ ^Something\ happened\ in\ GLFW:\ [0-9]+$ ]] || [ -z "${lines[1]}" ]; then
        why="the window library's error is not reported first"
    elif [ "${lines[2]}" != "$ours" ]; then
        why="the last line is not: $ours"
    elif xdotool search --name '^dont crash$' >/dev/null 2>&1; then
        why="a window was left behind"
    fi
    if [ -n "$why" ]; then
        echo "FAIL [$name]: $why"
        echo "--- stdout"; cat "$work/$name.stdout"
        echo "--- stderr"; tail -n 30 "$work/$name.stderr"
        failures=$((failures + 1))
    else
        echo "ok [$name]: exit code $status; ${lines[0]} / ${lines[1]} / ${lines[2]}"
    fi
}

run_case no-display "Could not initialise GLFW; is there a display?" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$program"
run_case no-gl-3.3-core "Could not create the 800x600 window with an OpenGL 3.3 core context." \
    env MESA_GL_VERSION_OVERRIDE=3.2 "$program"

echo "$failures of 2 cases failed"
[ "$failures" -eq 0 ]
