#!/usr/bin/env bash
# Bad content through the whole program: a copy of the program with a copy of its Content beside it
# (the program finds Content beside its own executable), broken in one way per case. Each case runs
# the copy, lets it draw, presses Escape and asserts exit code 0 with no sanitizer report, the exact
# bytes of its standard output, and, where the level still loads, a picture that is mostly scene
# rather than the clear colour. The cases are those of the one bad-content table
# (tools/badcontent) that only a real program can show: the folder found beside the real
# executable, paths spelled as the real executable found them, and what a file system may hold in
# a file's place (a FIFO, links to an endless device and in a loop, a 30 GiB sparse file, a skin
# that leads out of Content) met by a real process that must not hang or die. The GL matrix
# (tests/robustness) runs every case of the table in the test process.
# A Windows program (a .exe) runs under Wine (scripts/wine.sh, inside scripts/wine-session.sh) on
# the table's Windows cases: its paths are Windows paths, "\" between the directories up to
# Content and the asset path as written after it, and its lines end in CR LF, which the comparison
# takes as LF.
# The table is read, and each copy broken, through the content tool (tests/support/program.sh).
# Usage: tests/e2e/bad_content.sh <program>
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/program.sh
source "$(dirname "$0")/../support/program.sh"
program_cases "$0" "$@"

program=$(realpath "$1")
content=$(dirname "$program")/Content
mapfile -t run_program < <(program_runner "$program")
[ -f "$content/models/level/0.obj" ] || {
    echo "FAIL: no generated content in $content (build the content_models target)"
    exit 1
}


# The Content directory of a case, and the separator after it, as the program spells them: under
# Wine the Unix path is on drive Z:, and every "/" of it becomes "\".
content_path() {
    if [ ${#run_program[@]} -eq 0 ]; then
        printf '%s/' "$1/Content"
    else
        local windows="Z:${1//\//\\}\\Content\\"
        printf '%s' "$windows"
    fi
}

# run_case <name>: one case of the table. Run by check, so it says itself where it fails.
run_case() {
    local name=$1 level
    level=$(content_tool bad-content level-shows "$name") || return 1
    run=$work/$name
    mkdir -p "$run" && cp "$program" "$run/" && cp -R "$content" "$run/Content" || return 1
    content_tool bad-content break "$name" "$run/Content" || return 1

    # A slow sanitized build gets a minute for its window, 30 s to draw and 20 s to end after
    # Escape.
    if ! program_start "$run" "${run_program[@]}" "$run/$(basename "$program")" ||
        ! program_window "$run" 60 >/dev/null; then
        return 1
    fi
    # Where the level should show, a picture with something drawn in it; otherwise a second of
    # frames drawn with whatever failed to load.
    if [ "$level" = yes ]; then
        program_screenshot_drawn "$run" "$run/shot.png" || return 1
    else
        sleep 1
    fi
    program_quit "$run" 20 || return 1

    local why=""
    if ! cmp -s <(program_stdout_text "$run") \
        <(content_tool bad-content output "$name" "$(content_path "$run")"); then
        why="standard output is not exactly: $(content_tool bad-content output "$name" \
            "$(content_path "$run")" | od -c | head -n 20)"
    elif [ "$level" = yes ] && ! picture_mostly_scene "$run/shot.png" >/dev/null; then
        why="the window shows mostly the clear colour"
    fi
    [ -z "$why" ] || program_report "$run" "[$name] $why"
}

layer=program
[ ${#run_program[@]} -eq 0 ] || layer=windows
mapfile -t names < <(content_tool bad-content list "$layer")
[ ${#names[@]} -gt 0 ] || { echo "FAIL: the table has no $layer cases" >&2; exit 1; }
for name in "${names[@]}"; do
    check "$name" run_case "$name"
done
checks_verdict bad_content
