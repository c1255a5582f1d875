#!/usr/bin/env bash
# Builds the engine for the browser (WebAssembly and WebGL 2, with Debian's Emscripten) into
# build-web/: index.html, dont-crash.js, dont-crash.wasm, and the Content folder packed into
# dont-crash.data with its loader dont-crash.data.js. Serve that folder over HTTP and open
# index.html. The same static files go into the web archive build-web/dont-crash-<version>-web.zip.
# Idempotent: later runs rebuild only what changed.
#
# zlib, libpng and GoogleTest are built for wasm once, from Debian's source packages, into a cache
# folder ($DONT_CRASH_WEB_DEPS, by default .cache/web-deps): Emscripten's own ports download their
# sources, which cannot work offline. The models and textures are written by the content generator
# built for this machine in build-host/ (build_host_tools in scripts/lib.sh).
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
cd "$project_root"
scripts/web-setup.sh

# shellcheck source=scripts/web-env.sh
source scripts/web-env.sh

deps=${DONT_CRASH_WEB_DEPS:-$project_root/.cache/web-deps}
prefix=$deps/wasm
stamp=$prefix/built-with
# The program is built with WebAssembly exceptions (cmake/WebPlatform.cmake), and C++ code linked
# with it must be too: a change of either rebuilds the cache.
exceptions=-fwasm-exceptions
toolchain="emscripten $(emcc -dumpversion) $exceptions"

# Fetches and unpacks the source packages, through an apt configuration of the cache's own in
# $deps/apt (scripts/apt-source.sh).
fetch_sources() {
    local apt_dir=$deps/apt
    rm -rf "$apt_dir" "$deps/src"
    mkdir -p "$deps/src"
    "$project_root/scripts/apt-source.sh" "$apt_dir" -q update >/dev/null
    (cd "$deps/src" &&
        "$project_root/scripts/apt-source.sh" "$apt_dir" -q source --download-only zlib libpng1.6 \
            googletest >/dev/null)
    local package dsc
    for package in zlib libpng1.6 googletest; do
        dsc=$(find "$deps/src" -maxdepth 1 -name "${package}_*.dsc" -print -quit)
        # apt-get source has checked every file against the signed index already; the uploaders'
        # keys that dpkg-source would check the .dsc with are not installed.
        dpkg-source --no-check -x "$dsc" "$deps/src/$package" >/dev/null
    done
}

build_dependencies() {
    rm -rf "$prefix" "$deps/build"
    mkdir -p "$prefix/include" "$prefix/lib" "$deps/build/zlib"

    # zlib's own CMake build wants files the dfsg tarball leaves out (win32/zlib1.rc), and the
    # library is a handful of C files.
    local zlib=$deps/src/zlib
    printf '%s\n' adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
        inflate inftrees trees uncompr zutil |
        xargs -P 2 -I{} emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H \
            -Werror=implicit-function-declaration -c "$zlib/{}.c" -o "$deps/build/zlib/{}.o"
    emar rcs "$prefix/lib/libz.a" "$deps/build/zlib"/*.o
    cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

    emcmake cmake -S "$deps/src/libpng1.6" -B "$deps/build/libpng" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF >/dev/null
    cmake --build "$deps/build/libpng" -j 2 >/dev/null
    cmake --install "$deps/build/libpng" >/dev/null

    # No threads in this wasm build, and the tests use no GoogleMock.
    emcmake cmake -S "$deps/src/googletest" -B "$deps/build/googletest" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
        -Dgtest_disable_pthreads=ON -DCMAKE_CXX_FLAGS="$exceptions" >/dev/null
    cmake --build "$deps/build/googletest" -j 2 >/dev/null
    cmake --install "$deps/build/googletest" >/dev/null

    echo "$toolchain" >"$stamp"
}

if [ "$(cat "$stamp" 2>/dev/null)" != "$toolchain" ]; then
    echo "== zlib, libpng and GoogleTest for wasm, into $prefix"
    step=$SECONDS
    fetch_sources
    build_dependencies
    echo "the dependencies took $((SECONDS - step)) s"
fi

# The content generator runs while the browser build builds, and the content tool serves the page
# tests, so both are built for this machine; so is the Linux program, the tests' reference.
build_web() {
    emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DDONT_CRASH_WERROR="$(ci_werror)" \
        -DDONT_CRASH_HOST_CONTENTGEN="$host_build/tools/contentgen" >/dev/null
    cmake --build build-web -j 2 --target dont-crash web_archive
}
timed "build-web: the content generator, the content tool and the program, for this machine" \
    build_host_tools
timed "build-web: the engine for the browser (build-web)" build_web
echo "build-web.sh: serve build-web/ over HTTP and open index.html;" \
    "the same files are in build-web/dont-crash-$(project_version build-web)-web.zip"
