#!/usr/bin/env bash
# Tests the browser build. Builds it first (scripts/build-web.sh), then:
#  1. the unit tests that need no window, built for wasm and run under node;
#  2. the OBJ float reader of the browser build against the Linux one, answer for answer, on the
#     edge cases of the unit tests and some 40,000 numbers that are hard to round;
#  3. the page in headless Chromium (tests/web/page_test.py) against the Linux program run on the
#     same content: the good scene (WebGL 2, the picture, the frame rate, a click that walks the
#     player where the Linux program's click does, Escape, the console) and the bad-content table's
#     browser cases (tools/badcontent: what the browser's file system and the wasm decoders must
#     show); then the page itself: its progress over a throttled connection, the page at phone and
#     tablet sizes, upright and sideways, with taps, in full screen, with its WebGL context lost and
#     restored (standing, twice in a row while walking, during start-up, and again while
#     restoring), without WebGL 2, opened from file://, and without its program's script;
#  4. the web archive unpacked into an empty folder, served by python3 -m http.server, and its page
#     in headless Chromium against the Linux program: the scene draws, Escape ends it.
# Screenshots and the cases' files are kept in build-web-test/. Pictures are compared, and content
# broken, by the content tool built for this machine (build-host/tools/contenttool).
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
cd "$project_root"
timed "test-web: scripts/build-web.sh" scripts/build-web.sh
# shellcheck source=scripts/web-env.sh
source scripts/web-env.sh
export DONT_CRASH_CONTENT_TOOL=$host_build/tools/contenttool

work=$project_root/build-web-test
rm -rf "$work"
mkdir -p "$work"

unit_tests_under_node() {
    cmake --build build-web -j 2 --target unit_tests
    # Left out: the stream oracle tests, whose oracle is this standard library's stream, which is
    # not the one the reader reproduces (libc++'s differs from libstdc++'s: it fails on underflow
    # and reads hex); the float reader's check below is their check here.
    "${web_node[@]}" build-web/unit_tests.js --gtest_brief=1 \
        --gtest_filter='-ObjFloat.MatchesStreamExtraction*'
}
timed "test-web: unit tests under node" unit_tests_under_node

obj_floats() {
    python3 tests/web/float_inputs.py >"$work/floats.txt"
    c++ -std=c++20 -O2 -Isrc tests/web/ObjFloatProbe.cpp "$host_build/libdecoders.a" \
        -o "$work/float-probe"
    em++ -std=c++20 -O2 -Isrc -include web/StdCompat.h -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 \
        tests/web/ObjFloatProbe.cpp build-web/libdecoders.a -o "$work/float-probe.js"
    "$work/float-probe" "$work/floats.txt" >"$work/floats-linux.txt"
    "${web_node[@]}" "$work/float-probe.js" "$work/floats.txt" >"$work/floats-web.txt"
    inputs=$(wc -l <"$work/floats.txt")
    if ! cmp -s "$work/floats-linux.txt" "$work/floats-web.txt" ||
        [ "$(wc -l <"$work/floats-web.txt")" -ne "$inputs" ]; then
        echo "FAIL: the browser build reads OBJ floats differently; first differences" \
            "(line: Linux | web):"
        paste -d '|' "$work/floats-linux.txt" "$work/floats-web.txt" |
            awk -F'|' '$1 != $2 { print NR ": " $1 " | " $2 }' | head -n 10
        return 1
    fi
    echo "ok: the same answer for all $inputs inputs"
}
timed "test-web: the OBJ float reader, browser build against Linux" obj_floats

packager=$(em-config EMSCRIPTEN_ROOT)/tools/file_packager.py
# make_case <name> [<x> <y>]: the Linux program with the Content of the case (the good one, or a
# case of the bad-content table), run for its answers (and clicked at x, y), and the page with
# that Content packed.
make_case() {
    local name=$1
    shift
    local reference=$work/reference/$name site=$work/site/$name
    mkdir -p "$reference" "$site"
    cp "$host_build/dont-crash" "$reference/"
    cp -R "$host_build/Content" "$reference/Content"
    [ "$name" = good ] || "$DONT_CRASH_CONTENT_TOOL" bad-content break "$name" "$reference/Content"
    tests/web/linux_reference.sh "$reference/dont-crash" "$@" >/dev/null
    cp build-web/index.html build-web/dont-crash.js build-web/dont-crash.wasm "$site/"
    if [ "$name" = good ]; then
        cp build-web/dont-crash.data build-web/dont-crash.data.js "$site/" # as built
    else
        (cd "$site" && python3 "$packager" dont-crash.data --preload "$reference/Content@/Content" \
            --js-output=dont-crash.data.js >/dev/null 2>&1)
    fi
}
# The point the page tests click and tap, where the Linux program is clicked too.
read -r click_x click_y < <(python3 -c \
    'import sys; sys.path.insert(0, "tests/web"); import page_test; print(*page_test.CLICK)')
mapfile -t bad_content < <("$DONT_CRASH_CONTENT_TOOL" bad-content list browser)
page_in_chromium() {
    make_case good "$click_x" "$click_y"
    local name
    for name in "${bad_content[@]}"; do
        make_case "$name"
    done
    python3 tests/web/page_test.py chromium-headless-shell "$work/site" "$work/reference" \
        good "${bad_content[@]}" loading phone fullscreen lost-context no-webgl2 from-file \
        no-script
}
timed "test-web: the page in headless Chromium" page_in_chromium

web_archive() {
    version=$(project_version build-web)
    archive=build-web/dont-crash-$version-web.zip
    unpacked=$work/unpacked
    mkdir "$unpacked"
    python3 -m zipfile -e "$archive" "$unpacked"
    folder=$unpacked/dont-crash-$version-web
    listing=$(cd "$folder" && find . -type f -printf '%P\n' | sort | tr '\n' ' ')
    want="dont-crash.data dont-crash.data.js dont-crash.js dont-crash.wasm index.html "
    if [ "$(ls -A "$unpacked")" != "dont-crash-$version-web" ] || [ "$listing" != "$want" ]; then
        echo "FAIL: $archive should hold dont-crash-$version-web/ with $want; it holds:" >&2
        (cd "$unpacked" && find . | sort) >&2
        return 1
    fi
    echo "ok: $archive holds dont-crash-$version-web/ with $listing"
    free_port='import socket; s = socket.socket(); s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
    port=$(python3 -c "$free_port")
    python3 -m http.server --bind 127.0.0.1 --directory "$folder" "$port" >"$work/http.log" 2>&1 &
    server=$!
    trap 'kill "$server" 2>/dev/null || true' EXIT
    url=http://127.0.0.1:$port/
    for _ in $(seq 100); do
        python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1])' "$url" \
            2>/dev/null && break
        sleep 0.1
    done
    # The unpacked page runs the generated content as built, the good case's.
    ln -s good "$work/reference/archive"
    python3 tests/web/page_test.py chromium-headless-shell "$work/site" "$work/reference" \
        "archive=$url"
}
timed "test-web: the web archive, unpacked into an empty folder and served as static files" \
    web_archive
