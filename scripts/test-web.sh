#!/usr/bin/env bash
# Tests the browser build. Builds it first (scripts/build-web.sh), then:
#  1. the unit tests that need no window, built for wasm and run under node;
#  2. the OBJ float reader of the browser build against the Linux one, answer for answer, on the
#     edge cases of the unit tests and some 40,000 numbers that are hard to round;
#  3. the page in headless Chromium (tests/web/page_test.py) against the Linux program run on the
#     same content: the good scene (WebGL 2, the picture, the frame rate, a click that walks the
#     player where the Linux program's click does, Escape, the console), a missing model, and a
#     hostile MD2 header; then the page itself: its progress over a throttled connection, the page
#     at phone and tablet sizes with taps, without WebGL 2, and opened from file://;
#  4. the web archive unpacked into an empty folder, served by python3 -m http.server, and its page
#     in headless Chromium against the Linux program: the scene draws, Escape ends it.
# Screenshots and the cases' files are kept in build-web-test/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

started=$SECONDS
scripts/build-web.sh
echo "build-web.sh took $((SECONDS - started)) s"
# shellcheck source=scripts/web-env.sh
source scripts/web-env.sh

work=$root/build-web-test
rm -rf "$work"
mkdir -p "$work"

echo "== unit tests under node"
step=$SECONDS
cmake --build build-web -j 2 --target unit_tests
# Left out: the stream oracle tests, whose oracle is this standard library's stream, which is not
# the one the reader reproduces (libc++'s differs from libstdc++'s: it fails on underflow and
# reads hex); step 2 is their check here.
"${web_node[@]}" build-web/unit_tests.js --gtest_brief=1 \
    --gtest_filter='-ObjFloat.MatchesStreamExtraction*'
echo "unit tests under node took $((SECONDS - step)) s"

echo "== the OBJ float reader: browser build against Linux"
step=$SECONDS
# The Linux program serves as the reference here and below.
cmake --build build-web-host -j 2 --target dont-crash
python3 tests/web/float_inputs.py >"$work/floats.txt"
c++ -std=c++20 -O2 -Isrc tests/web/ObjFloatProbe.cpp build-web-host/libdecoders.a \
    -o "$work/float-probe"
em++ -std=c++20 -O2 -Isrc -include web/StdCompat.h -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 \
    tests/web/ObjFloatProbe.cpp build-web/libdecoders.a -o "$work/float-probe.js"
"$work/float-probe" "$work/floats.txt" >"$work/floats-linux.txt"
"${web_node[@]}" "$work/float-probe.js" "$work/floats.txt" >"$work/floats-web.txt"
inputs=$(wc -l <"$work/floats.txt")
if ! cmp -s "$work/floats-linux.txt" "$work/floats-web.txt" ||
    [ "$(wc -l <"$work/floats-web.txt")" -ne "$inputs" ]; then
    echo "FAIL: the browser build reads OBJ floats differently; first differences (line: Linux | web):"
    paste -d '|' "$work/floats-linux.txt" "$work/floats-web.txt" |
        awk -F'|' '$1 != $2 { print NR ": " $1 " | " $2 }' | head -n 10
    exit 1
fi
echo "ok: the same answer for all $inputs inputs ($((SECONDS - step)) s)"

echo "== the page in headless Chromium"
step=$SECONDS
packager=$(em-config EMSCRIPTEN_ROOT)/tools/file_packager.py
# Writes bytes given as printf escapes at an offset of a file, in place.
put_bytes() { printf '%b' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# make_case <name> <mutation run in a copy of Content> [<x> <y>]: the Linux program with that
# Content, run for its answers (and clicked at x, y), and the page with that Content packed.
make_case() {
    local name=$1 mutation=$2
    shift 2
    local reference=$work/reference/$name site=$work/site/$name
    mkdir -p "$reference" "$site"
    cp build-web-host/dont-crash "$reference/"
    cp -R build-web-host/Content "$reference/Content"
    (cd "$reference/Content" && eval "$mutation")
    tests/web/linux_reference.sh "$reference/dont-crash" "$@" >/dev/null
    cp build-web/index.html build-web/dont-crash.js build-web/dont-crash.wasm "$site/"
    if [ -z "$mutation" ]; then
        cp build-web/dont-crash.data build-web/dont-crash.data.js "$site/" # as built
    else
        (cd "$site" && python3 "$packager" dont-crash.data --preload "$reference/Content@/Content" \
            --js-output=dont-crash.data.js >/dev/null 2>&1)
    fi
}
# The point the page tests click and tap, where the Linux program is clicked too.
read -r click_x click_y < <(python3 -c \
    'import sys; sys.path.insert(0, "tests/web"); import page_test; print(*page_test.CLICK)')
make_case good '' "$click_x" "$click_y"
make_case player-model-missing 'rm models/monsters/gunner/tris.md2'
make_case hostile-md2-triangle-count \
    'put_bytes models/monsters/parasite/tris.md2 32 "\xff\xff\xff\x7f"'

python3 tests/web/page_test.py chromium-headless-shell "$work/site" "$work/reference" \
    good player-model-missing hostile-md2-triangle-count loading phone no-webgl2 from-file
echo "browser tests took $((SECONDS - step)) s"

echo "== the web archive, unpacked into an empty folder and served as static files"
step=$SECONDS
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-web/CMakeCache.txt)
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
    exit 1
fi
echo "ok: $archive holds dont-crash-$version-web/ with $listing"
free_port='import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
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
echo "the archive test took $((SECONDS - step)) s; test-web.sh took $((SECONDS - started)) s in all"
