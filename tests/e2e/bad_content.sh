#!/usr/bin/env bash
# Bad content through the whole program: a copy of the program with a copy of its Content beside it
# (the program finds Content beside its own executable), broken in one way per case. Each case runs
# the copy, lets it draw, presses Escape and asserts exit code 0 with no sanitizer report, the exact
# console text, and, where the level still loads, a picture that is mostly scene rather than the
# clear colour. Only what needs the real executable is here: the folder found beside it, a missing
# model and a missing texture named with the path the real executable found, one hostile file
# answered in the middle of the real start-up while the rest of the scene is drawn, a skin name
# that climbs out of Content towards a file that is there, and what a file system may hold in a
# file's place (a FIFO, links to an endless device and in a loop, a 30 GiB sparse file), each of
# the five kinds of file met by one of them. Every asset kind and failure class is covered, a case
# each, by the GL test tests/robustness.
# The files are changed through tools/contenttool, found in $DONT_CRASH_CONTENT_TOOL.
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
tool=${DONT_CRASH_CONTENT_TOOL:?the content tool (contenttool) to change files with}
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
    "$tool" md2 set triangleCount 2147483647 "$1/models/monsters/parasite/tris.md2"
}
# The skin names a file one folder above Content, and a good skin waits there.
climbing_skin_name() {
    cp "$1/models/monsters/parasite/skin.pcx" "$1/../skin.pcx"
    "$tool" md2 set skin ../skin.pcx "$1/models/monsters/parasite/tris.md2"
}
level_mesh_fifo() {
    rm "$1/models/level/0.obj"
    mkfifo "$1/models/level/0.obj"
}
level_texture_link_loop() {
    rm "$1/models/level/0.png"
    ln -s 0.png.loop "$1/models/level/0.png"
    ln -s 0.png "$1/models/level/0.png.loop"
}
tank_model_link_to_zero() {
    ln -sf /dev/zero "$1/models/monsters/tank/tris.md2"
}
tank_skin_30_gib() {
    rm "$1/models/monsters/tank/skin.pcx"
    truncate -s 30G "$1/models/monsters/tank/skin.pcx"
}
scene_shader_30_gib() {
    rm "$1/shaders/fullbright.fs"
    truncate -s 30G "$1/shaders/fullbright.fs"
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
ignored="MD2 file {content}/models/monsters/parasite/tris.md2 skin \"../skin.pcx\" ignored:"
ignored+=" the path leads outside Content"$'\n'
run_case climbing-skin-name climbing_skin_name "$logs$ignored" yes

# What a file system may hold in a file's place, never waited on or read without end. The read
# refuses a file larger than 1 GiB by its size alone. FIFOs and links are the Unix program's.
huge() {
    printf 'File {content}/%s rejected: it is 32212254720 bytes long, more than the 1073741824' "$1"
    printf ' bytes a content file may be\n'
}
run_case tank-skin-30-gib tank_skin_30_gib "$logs$(huge models/monsters/tank/skin.pcx)"$'\n' yes
# Without the scene's program nothing of the scene shows; the screen's program still builds.
run_case scene-shader-30-gib scene_shader_30_gib "$(huge shaders/fullbright.fs)"$'\n\n\n\n' no
if [ ${#run_program[@]} -eq 0 ]; then
    run_case level-mesh-fifo level_mesh_fifo "${logs}file {content}/models/level/0.obj not found?" no
    run_case level-texture-link-loop level_texture_link_loop \
        "${logs}${unreadable_png}{content}/models/level/0.png"$'\n' yes
    run_case tank-model-link-to-zero tank_model_link_to_zero \
        "${logs}file {content}/models/monsters/tank/tris.md2 not found?" yes
fi

echo "$failures of $cases cases failed"
[ "$failures" -eq 0 ]
