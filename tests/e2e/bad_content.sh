#!/usr/bin/env bash
# Bad content through the whole program: a copy of the program with a copy of its Content beside it
# (the program finds Content beside its own executable), broken in one way per case. Each case runs
# the copy, lets it draw, presses Escape and asserts exit code 0 with no sanitizer report, the exact
# console text, and, where the level still loads, a picture that is mostly scene rather than the
# clear colour. Only what needs the real executable is here: the folder found beside it, a missing
# model and a missing texture named with the path the real executable found, and one hostile file
# answered in the middle of the real start-up while the rest of the scene is drawn. Every asset
# kind and failure class is covered, a case each, by the GL test tests/robustness.
# A Windows program (a .exe) runs under Wine (scripts/wine.sh, inside scripts/wine-session.sh):
# its paths are Windows paths, "\" between the directories up to Content and the asset path as
# written after it, and its lines end in CR LF, which the comparison takes as LF.
# Usage: tests/e2e/bad_content.sh <program>
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/program.sh
source "$(dirname "$0")/../support/program.sh"
program_need_display "$0" "$@"

program=$(realpath "$1")
content=$(dirname "$program")/Content
mapfile -t run_program < <(program_runner "$program")
[ -f "$content/models/level/0.obj" ] || {
    echo "FAIL: no generated content in $content (build the content_models target)"
    exit 1
}

work=$(mktemp -d)
case_dir=""
trap '[ -z "$case_dir" ] || program_stop "$case_dir"; rm -rf "$work"' EXIT
failures=0
cases=0

# The mutations, run with the case's Content directory as their argument.
remove_folder() { rm -r "$1"; }
remove_tank_model() { rm "$1/models/monsters/tank/tris.md2"; }
remove_level_texture() { rm "$1/models/level/0.png"; }
hostile_md2_triangle_count() {
    # Offset 32 of the header is the triangle count: 2^31 - 1 triangles.
    printf '\xff\xff\xff\x7f' |
        dd of="$1/models/monsters/parasite/tris.md2" bs=1 seek=32 conv=notrunc status=none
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

# run_case <name> <mutation> <expected stdout> <level shows: yes|no>
# In the expected text "{content}/" stands for the case's Content directory and the separator
# after it.
run_case() {
    local name=$1 mutation=$2 expected=$3 level=$4
    cases=$((cases + 1))
    echo "== [$name]"
    case_dir=$work/$name
    mkdir -p "$case_dir"
    cp "$program" "$case_dir/"
    cp -R "$content" "$case_dir/Content"
    "$mutation" "$case_dir/Content"

    # A slow sanitized build gets a minute for its window, 30 s to draw and 20 s to end after
    # Escape.
    if ! program_start "$case_dir" "${run_program[@]}" "$case_dir/$(basename "$program")" ||
        ! program_window "$case_dir" 60 >/dev/null; then
        failures=$((failures + 1))
        return
    fi
    # Where the level should show, a picture with something drawn in it; otherwise a second of
    # frames drawn with whatever failed to load.
    if [ "$level" = yes ]; then
        if ! program_screenshot_drawn "$case_dir" "$case_dir/shot.png"; then
            failures=$((failures + 1))
            return
        fi
    else
        sleep 1
    fi
    if ! program_quit "$case_dir" 20; then
        failures=$((failures + 1))
        return
    fi

    local content_dir want why=""
    content_dir=$(content_path "$case_dir")
    want=${expected//"{content}/"/"$content_dir"}
    if ! cmp -s <(program_stdout_text "$case_dir") <(printf '%s' "$want"); then
        why="standard output is not exactly: $(printf '%q' "$want")"
    elif [ "$level" = yes ] && [ "$(picture_clear_percent "$case_dir/shot.png")" -ge 50 ]; then
        why="the window shows mostly the clear colour"
    fi
    if [ -n "$why" ]; then
        program_report "$case_dir" "[$name] $why" || true
        failures=$((failures + 1))
    else
        echo "ok [$name]"
    fi
}

# Without Content the four shader files cannot be read, so both programs stay empty, and each of
# the four models reports its file; the program still runs until Escape.
folder_missing=""
for shader in fullbright.vs fullbright.fs flat.vs flat.fs; do
    folder_missing+="Shader source {content}/shaders/$shader could not be read;"
    folder_missing+=" the program \"${shader%.*}\" is left empty."$'\n'
done
folder_missing+="file {content}/models/monsters/gunner/tris.md2 not found?"
folder_missing+="file {content}/models/level/0.obj not found?"
folder_missing+="file {content}/models/monsters/parasite/tris.md2 not found?"
folder_missing+="file {content}/models/monsters/tank/tris.md2 not found?"
run_case content-folder-missing remove_folder "$folder_missing" no

# A good pair of shaders prints three empty logs each; then the one line for the missing or
# rejected file. A model file that cannot be read ends no line.
logs=$'\n\n\n\n\n\n'
run_case tank-model-missing remove_tank_model \
    "${logs}file {content}/models/monsters/tank/tris.md2 not found?" yes
unreadable_png="Requested PNG file either does not exist or is not accessible."$'\n'
run_case level-texture-missing remove_level_texture \
    "${logs}${unreadable_png}{content}/models/level/0.png"$'\n' yes
rejected="MD2 file {content}/models/monsters/parasite/tris.md2 rejected:"
rejected+=" the triangle block reaches outside the file"$'\n'
run_case hostile-md2-triangle-count hostile_md2_triangle_count "$logs$rejected" yes

echo "$failures of $cases cases failed"
[ "$failures" -eq 0 ]
