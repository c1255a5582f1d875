#!/usr/bin/env bash
# Bad content through the whole program, one broken thing per case: a copy of the program with a
# copy of its Content beside it (the program finds Content beside its own executable), one file
# missing, replaced or made hostile. Each case runs the copy in the display, lets it draw a few
# frames, takes a screenshot and presses Escape, then asserts exit code 0, the exact console text,
# no sanitizer report, and, where the level mesh still loads, a picture that is mostly scene rather
# than the clear colour. The loaders' full case list is the GL test tests/robustness; this is a
# representative set of it, run through the real start-up.
# Usage: tests/e2e/bad_content.sh <program>   (inside a display, see tests/support/with-xvfb.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/program.sh" # picture_clear_percent
program=$(realpath "$1")
content=$(dirname "$program")/Content
[ -f "$content/models/level/0.obj" ] || {
    echo "FAIL: no generated content in $content (build the content_models target)"
    exit 1
}
# A sanitized build checks for leaks at exit; the graphics stack's own are not the engine's.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../support/lsan.supp}

work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

failures=0
case_dir=""
fail_case() {
    echo "FAIL [$1]: $2"
    echo "--- stdout"; cat "$case_dir/stdout"
    echo "--- stderr"; tail -n 30 "$case_dir/stderr"
    failures=$((failures + 1))
}

# Writes bytes given as printf escapes at an offset of a file, in place.
put_bytes() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# run_case <name> <mutation> <expected stdout as printf format> <level shows: yes|no>
# The mutation runs in the case's Content/ directory. In the expected text "%C" stands for that
# directory, and a final "@LOG@" for a driver's shader log that names an error (its wording is the
# driver's own).
run_case() {
    local name=$1 mutation=$2 expected=$3 level=$4
    case_dir=$work/$name
    mkdir -p "$case_dir"
    cp "$program" "$case_dir/dont-crash"
    cp -R "$content" "$case_dir/Content"
    (cd "$case_dir/Content" && eval "$mutation")

    "$case_dir/dont-crash" >"$case_dir/stdout" 2>"$case_dir/stderr" &
    pid=$!
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^dont crash$' |
        head -n 1) || true
    if [ -z "$window" ]; then
        fail_case "$name" "no window"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=""
        return
    fi
    # The window shows before the content is loaded: where the level should show, wait (up to
    # 20 s, for slow sanitized builds) for a picture that is not one flat colour.
    local shot="" tries=1
    [ "$level" = yes ] && tries=80
    sleep 0.5
    for _ in $(seq "$tries"); do
        if timeout 20 import -window "$window" "$case_dir/shot.png" 2>>"$case_dir/stderr"; then
            shot=taken
            [ "$(convert "$case_dir/shot.png" -format '%[fx:standard_deviation>0.01]' info:)" = 1 ] &&
                shot=drawn && break
        fi
        sleep 0.25
    done
    xdotool key --window "$window" Escape 2>>"$case_dir/stderr" || true
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail_case "$name" "still running 20 s after Escape"
        kill -9 "$pid" 2>/dev/null || true
    fi
    local status=0
    wait "$pid" || status=$?
    pid=""

    local want
    want=$(printf "${expected//%C/$case_dir/Content}"; echo x)
    want=${want%x}
    local got
    got=$(cat "$case_dir/stdout"; echo x)
    got=${got%x}
    if grep -q -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer' -e 'runtime error:' \
        "$case_dir/stdout" "$case_dir/stderr"; then
        fail_case "$name" "sanitizer report"
    elif [ "$status" -ne 0 ]; then
        fail_case "$name" "exit code $status"
    elif [[ $want == *@LOG@* ]] && ! [[ $got == "${want%%@LOG@*}"*[Ee]rror* ]]; then
        fail_case "$name" "standard output does not hold a driver log that names an error"
    elif [[ $want != *@LOG@* ]] && [ "$got" != "$want" ]; then
        fail_case "$name" "standard output is not the expected text: $(printf '%q' "$want")"
    elif [ "$level" = yes ] && [ "$shot" != drawn ]; then
        fail_case "$name" "no screenshot with anything drawn in it ($shot)"
    elif [ "$level" = yes ] && [ "$(picture_clear_percent "$case_dir/shot.png")" -ge 50 ]; then
        fail_case "$name" "the window shows mostly the clear colour"
    else
        echo "ok [$name]"
    fi
}

logs='\n\n\n\n\n\n' # a good pair of shaders prints three empty logs each
unreadable() { echo "Shader source %C/shaders/$1 could not be read; the program \\\"${1%.*}\\\" is left empty.\\n"; }

run_case level-mesh-missing 'rm models/level/0.obj' \
    "${logs}file %C/models/level/0.obj not found?" no
run_case level-mesh-is-a-directory 'rm models/level/0.obj && mkdir models/level/0.obj' \
    "${logs}file %C/models/level/0.obj not found?" no
run_case level-texture-missing 'rm models/level/0.png' \
    "${logs}Requested PNG file either does not exist or is not accessible.\n%C/models/level/0.png\n" yes
run_case player-model-missing 'rm models/monsters/gunner/tris.md2' \
    "${logs}file %C/models/monsters/gunner/tris.md2 not found?" yes
run_case tank-skin-missing 'rm models/monsters/tank/skin.pcx' \
    "${logs}Requested PCX file either does not exist or is not accessible.\n%C/models/monsters/tank/skin.pcx\n" yes
run_case content-folder-missing 'cd .. && rm -r Content' \
    "$(unreadable fullbright.vs)$(unreadable fullbright.fs)$(unreadable flat.vs)$(unreadable flat.fs)file %C/models/monsters/gunner/tris.md2 not found?file %C/models/level/0.obj not found?file %C/models/monsters/parasite/tris.md2 not found?file %C/models/monsters/tank/tris.md2 not found?" no
run_case scene-shader-missing 'rm shaders/fullbright.fs' \
    "$(unreadable fullbright.fs)\n\n\n" no
run_case screen-shader-does-not-compile 'printf "\nthis is not GLSL\n" >>shaders/flat.vs' \
    '\n\n\n@LOG@' no
run_case hostile-md2-triangle-count 'put_bytes models/monsters/parasite/tris.md2 32 "\xff\xff\xff\x7f"' \
    "${logs}MD2 file %C/models/monsters/parasite/tris.md2 rejected: the triangle block reaches outside the file\n" yes
run_case hostile-pcx-xmin-past-xmax 'put_bytes models/monsters/gunner/skin.pcx 4 "\x2c\x01"' \
    "${logs}PCX file %C/models/monsters/gunner/skin.pcx rejected: Xmax is below Xmin in the header\n" yes
run_case hostile-png-million-square \
    'printf "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x0f\x42\x40\x00\x0f\x42\x40\x08\x06\x00\x00\x00\x5c\x6d\x38\x7d" >models/level/0.png' \
    "${logs}weird error of some kind in LibPNG.\n" yes

echo "$failures of 11 cases failed"
[ "$failures" -eq 0 ]
