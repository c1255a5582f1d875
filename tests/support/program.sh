#!/usr/bin/env bash
# Runs the program in the current (virtual) display for scripts: starts it with its output
# captured, finds its window, takes screenshots, presses Escape and reaps it. Sourced by the
# end-to-end tests and by scripts/; it sources scripts/lib.sh, defines functions only, and sets no
# variables but lib.sh's and those the two openings of an end-to-end script (program_script,
# program_cases) set for it.
#
# A run is a directory that the caller makes (mktemp -d) and removes; every function takes it
# first. While and after the program runs it holds:
#   stdout, stderr  what the program printed
#   pid             the program's process id
#   status          its exit code, once it has ended (128 + signal if a signal ended it)
#   window          its window id, once program_window has found it
#
# Functions print only what they produce (a window id, an exit code, a number) on standard output.
# On a failure they print "FAIL: <what>" and the program's captured output on standard error and
# return 1, so under `set -e` a failing call ends the script; in `if` or `||` the caller decides.
#
# Typical use:
#   run=$(mktemp -d)
#   trap 'program_stop "$run"; rm -rf "$run"' EXIT
#   program_start "$run" build/dont-crash          # or any command: wine dont-crash.exe, env ...
#   program_window "$run" >/dev/null
#   program_screenshot_drawn "$run" "$run/shot.png" # once the first frame is drawn
#   program_quit "$run"                            # Escape; exit code 0 within 5 s
#
# The window is found by its title, not by process id: under Wine the process that owns the
# window is not the one started here.

# shellcheck source=SCRIPTDIR/../../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# program_need_display <script> [args...]: when no display is set, runs the script again inside a
# virtual one (tests/support/with-xvfb.sh) and does not return; otherwise does nothing.
program_need_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    exec "$(dirname "${BASH_SOURCE[0]}")/with-xvfb.sh" "$@"
}

# program_script <script> <command...>: how an end-to-end script that runs the program once
# begins: in a virtual display (program_need_display), with $run, a run directory that is removed
# on exit with the program stopped if it still runs, and the command started in it.
program_script() {
    program_need_display "$@"
    run=$(mktemp -d)
    trap 'program_stop "$run"; rm -rf "$run"' EXIT
    shift
    program_start "$run" "$@"
}

# program_cases <script> [args...]: how an end-to-end script that runs the program once per case
# begins: in a virtual display, with $work, a folder for the cases that is removed on exit, and
# $run, the case running now (the script sets it per case), stopped on exit if it still runs. The
# cases' verdicts are kept with check and told with checks_verdict (scripts/lib.sh).
program_cases() {
    program_need_display "$@"
    work=$(mktemp -d)
    run=""
    trap '[ -z "$run" ] || program_stop "$run"; rm -rf "$work"' EXIT
}

# program_runner <program file>: what runs that file, printed one word a line, before the file's
# own path: scripts/wine.sh for a Windows program (a .exe), nothing for a native one. For scripts
# handed a program file rather than a command:
#   mapfile -t runner < <(program_runner "$program"); program_start "$run" "${runner[@]}" "$program"
program_runner() {
    if [[ $1 == *.exe ]]; then
        echo "$project_root/scripts/wine.sh"
    fi
}

# program_start <run> <command> [args...]: starts the command in the background with its output
# captured in the run directory. A sanitized build gets the graphics stack's leak suppressions
# unless LSAN_OPTIONS is already set.
program_start() {
    local run=$1
    shift
    if [ ! -d "$run" ] || [ $# -eq 0 ]; then
        echo "FAIL: usage: program_start <run directory> <command> [args...]" >&2
        return 1
    fi
    rm -f "$run/stdout" "$run/stderr" "$run/pid" "$run/status" "$run/window"
    local suppressions
    suppressions="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp"
    (
        # The exit code must be written whatever the caller's options are.
        set +e
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$suppressions}
        # sh writes its own id and then becomes the program, so "pid" is the program's id.
        # shellcheck disable=SC2016 # expanded by that sh
        sh -c 'echo "$$" >"$1.new" && mv "$1.new" "$1" && shift && exec "$@"' \
            program_start "$run/pid" "$@" >"$run/stdout" 2>"$run/stderr" </dev/null
        echo "$?" >"$run/status.new"
        mv "$run/status.new" "$run/status"
    ) >/dev/null 2>&1 &
    local _
    for _ in $(seq 100); do
        if [ -s "$run/pid" ] || [ -e "$run/status" ]; then
            return 0
        fi
        sleep 0.05
    done
    program_report "$run" "the command did not start within 5 s: $*"
}

# program_stdout_text <run>: what the program printed on standard output, with each CR LF turned
# into LF. A Windows program's standard output is in text mode, which ends every line it prints
# with CR LF (the platform's convention, which Wine keeps); with this one expected text serves both
# systems.
program_stdout_text() {
    sed -z 's/\r\n/\n/g' "$1/stdout"
}

# program_running <run>: succeeds while the program has not ended.
program_running() {
    [ -s "$1/pid" ] && [ ! -e "$1/status" ]
}

# program_pid <run>: prints the program's process id.
program_pid() {
    cat "$1/pid"
}

# program_report <run> <message>: prints the failure and the program's captured output on
# standard error; returns 1.
program_report() {
    local run=$1
    shift
    {
        echo "FAIL: $*"
        echo "--- the program's standard output"
        cat "$run/stdout" 2>/dev/null
        echo "--- the program's standard error"
        cat "$run/stderr" 2>/dev/null
        echo "---"
    } >&2
    return 1
}

# program_fail <run> <message>: program_report, then ends the script (or the subshell) with 1.
program_fail() {
    program_report "$@"
    exit 1
}

# program_state <run>: for failure messages, "ended with exit code N" or "is running".
program_state() {
    if [ -e "$1/status" ]; then
        echo "ended with exit code $(cat "$1/status")"
    else
        echo "is running"
    fi
}

# program_window <run> [seconds, default 30]: waits for the visible window titled "dont crash",
# records it in the run and prints its id. Fails at once if the program ends first.
program_window() {
    local run=$1 seconds=${2:-30}
    local deadline=$((SECONDS + seconds)) window
    while :; do
        window=$(xdotool search --onlyvisible --name '^dont crash$' 2>/dev/null | head -n 1) || true
        if [ -n "$window" ]; then
            echo "$window" >"$run/window"
            echo "$window"
            return 0
        fi
        if ! program_running "$run"; then
            program_report "$run" "the program $(program_state "$run") before its window showed"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            program_report "$run" "no window titled 'dont crash' within $seconds s"
            return 1
        fi
        sleep 0.2
    done
}

# program_window_id <run>: prints the window id that program_window recorded.
program_window_id() {
    if [ ! -s "$1/window" ]; then
        program_report "$1" "no window recorded: call program_window first"
        return 1
    fi
    cat "$1/window"
}

# program_screenshot <run> <file.png>: saves the window's picture while the program runs.
program_screenshot() {
    local run=$1 file=$2 window error
    window=$(program_window_id "$run") || return 1
    if ! program_running "$run"; then
        program_report "$run" "the program $(program_state "$run") before screenshot $file"
        return 1
    fi
    if ! error=$(timeout 20 import -window "$window" "$file" 2>&1); then
        program_report "$run" "no screenshot $file: $error"
        return 1
    fi
}

# program_screenshot_drawn <run> <file.png> [seconds, default 30]: takes screenshots until one is
# not a single flat colour and leaves that one in the file. The window shows before start-up has
# loaded anything, and a slow (sanitized) build takes seconds to draw its first frame.
program_screenshot_drawn() {
    local run=$1 file=$2 seconds=${3:-30}
    local deadline=$((SECONDS + seconds)) taken=no
    while :; do
        if program_screenshot "$run" "$file" 2>/dev/null; then
            taken=yes
            if [ "$(convert "$file" -format '%[fx:standard_deviation>0.01]' info:)" = 1 ]; then
                return 0
            fi
        elif ! program_running "$run"; then
            program_report "$run" "the program $(program_state "$run") before it drew anything"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            if [ "$taken" = yes ]; then
                program_report "$run" "nothing drawn within $seconds s: every screenshot is flat"
            else
                program_report "$run" "no screenshot of the window within $seconds s"
            fi
            return 1
        fi
        sleep 0.25
    done
}

# program_wait_end <run> [seconds, default 5]: waits for the program to end by itself and prints
# its exit code. Returns 1, with no message, if it is still running after that time.
program_wait_end() {
    local run=$1 seconds=${2:-5} _
    for _ in $(seq $((seconds * 10))); do
        [ -e "$run/status" ] && break
        sleep 0.1
    done
    [ -e "$run/status" ] || return 1
    cat "$run/status"
}

# program_has_sanitizer_report <run>: succeeds if AddressSanitizer, LeakSanitizer or
# UndefinedBehaviorSanitizer reported anything in the program's output.
program_has_sanitizer_report() {
    grep -q -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer' -e 'runtime error:' \
        "$1/stdout" "$1/stderr"
}

# program_quit <run> [seconds, default 5]: presses Escape in the window and expects the program to
# end within that time with exit code 0 and no sanitizer report.
program_quit() {
    local run=$1 seconds=${2:-5} window error status
    window=$(program_window_id "$run") || return 1
    if ! program_running "$run"; then
        program_report "$run" "the program $(program_state "$run") before Escape"
        return 1
    fi
    # xdotool's own failure is not the verdict: a program that closes its window on the key press
    # leaves the key release without a window (BadWindow). Whether the program ends is.
    error=$(xdotool key --window "$window" Escape 2>&1) || true
    if ! status=$(program_wait_end "$run" "$seconds"); then
        program_report "$run" "still running $seconds s after Escape${error:+ (xdotool: $error)}"
        return 1
    fi
    if [ "$status" -ne 0 ]; then
        program_report "$run" "exit code $status after Escape, not 0"
        return 1
    fi
    if program_has_sanitizer_report "$run"; then
        program_report "$run" "sanitizer report"
        return 1
    fi
}

# program_stop <run>: kills the program if it still runs and waits for it; for EXIT traps.
program_stop() {
    local run=$1
    if program_running "$run"; then
        kill -9 "$(program_pid "$run")" 2>/dev/null || true
        program_wait_end "$run" 5 >/dev/null || true
    fi
}

# Pictures are read and compared by tools/contenttool, through the comparer the reference-picture
# GL test uses: $DONT_CRASH_CONTENT_TOOL, or the one in build/ (what ./test builds).
content_tool() {
    local tool=${DONT_CRASH_CONTENT_TOOL:-$project_root/build/tools/contenttool}
    if [ ! -x "$tool" ]; then
        echo "FAIL: no content tool at $tool (build the contenttool target or set" \
            "DONT_CRASH_CONTENT_TOOL)" >&2
        return 1
    fi
    "$tool" "$@"
}

# picture_mostly_scene <file.png>: prints the share of a screenshot, in percent, that is the
# scene's clear colour; succeeds when the picture is mostly scene (Pictures.h says how much).
picture_mostly_scene() {
    content_tool picture mostly-scene "$1"
}

# picture_mean <file.png> <x,y,w,h>: the mean colour of a rectangle of a screenshot, "r g b".
picture_mean() {
    content_tool picture mean "$1" "$2"
}

# picture_changed <a.png> <b.png>: how many pixels of two screenshots differ by more than a little
# noise (the preset "noise").
picture_changed() {
    local figures
    figures=$(content_tool picture compare "$1" "$2" --preset noise) || [ -n "$figures" ] ||
        return 1
    [[ $figures =~ beyond=([0-9]+) ]] || return 1
    echo "${BASH_REMATCH[1]}"
}

# picture_same_scene <a.png> <b.png>: whether two screenshots of the scene as it starts, before any
# click, show the same picture: taken from two programs that should draw alike (the Windows one and
# the Linux one, an installed one and the build's). The player's idle animation runs on the clock
# and no two screenshots catch it in the same phase, so its box at the window's centre is left out;
# everywhere else they must agree as closely as the reference-picture GL test asks (the preset
# "same-scene"). Prints what it found; returns 1 when they differ by more.
picture_same_scene() {
    local player_box=350,200,100,120
    echo "outside the player's box ($player_box), within the same-scene tolerance:"
    content_tool picture compare "$1" "$2" --preset same-scene --leave-out "$player_box"
}

# program_window_size: the program's window as "width height", from the renderer's own figures.
program_window_size() {
    content_tool window-size
}
