#!/usr/bin/env bash
# Builds the Linux release archive, build-linux-archive/dont-crash-<version>-linux-x86_64.tar.gz,
# for any x86-64 Linux desktop: the program needs only the C library, OpenGL (libGL, which GLFW
# opens at run time) and the X11 client libraries from the system. scripts/test-linux-archive.sh
# proves it in a root that has nothing else.
#   1. Installs what the build needs with apt-get (idempotent): the Linux build's packages, and the
#      X11 headers that GLFW is built against.
#   2. Builds GLFW and libpng from Debian's source packages, statically, once per version, into a
#      cache folder (library_build in scripts/lib.sh, as the Windows build does). zlib is Debian's
#      own static libz.a (zlib1g-dev), as the Windows build takes MinGW's: zlib's CMake build wants
#      a Windows resource file that Debian's source leaves out.
#   3. Configures build-linux-archive/ against them with DONT_CRASH_PORTABLE (cmake/Packaging.cmake:
#      the C++ runtime and libgcc linked in too), and builds the program, its content and its icon.
#   4. Packs the archive with CPack: the program, its Content/, install-desktop-entry.sh, and in
#      share/ the menu entry and the icon.
#
# The library cache is $XDG_CACHE_HOME/dont-crash/linux-deps (~/.cache/... by default; set
# DONT_CRASH_LINUX_DEPS to move it), outside the work tree like the Windows build's.
set -euo pipefail

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
build=$project_root/build-linux-archive
cache=${DONT_CRASH_LINUX_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/dont-crash/linux-deps}

# --- 1. Packages ---------------------------------------------------------------------------------
install_packages() {
    "$project_root/scripts/setup.sh"
    # GLFW's X11 code needs the headers of every extension it uses (it opens the libraries
    # themselves at run time, but for libX11); dpkg-dev unpacks the source packages.
    "$project_root/scripts/apt-install.sh" libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev \
        libxi-dev libxext-dev dpkg-dev
}

# --- 2. Static libraries -------------------------------------------------------------------------
build_libraries() {
    zlib=$(c++ -print-file-name=libz.a)
    [ -f "$zlib" ] || {
        echo "build-linux-archive: no static zlib (libz.a from zlib1g-dev) for c++" >&2
        return 1
    }
    # Position-independent, as the program is (Debian's compiler builds PIE executables).
    library_cache_open "$cache" c++
    library_build libpng libpng1.6 -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DPNG_SHARED=OFF \
        -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF "-DZLIB_LIBRARY=$zlib"
    library_build glfw glfw3 -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DGLFW_BUILD_EXAMPLES=OFF \
        -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
    prefixes=("${library_prefixes[@]}")
    library_cache_close
}

# --- 3. The program ------------------------------------------------------------------------------
build_program() {
    local prefix_path
    prefix_path=$(IFS=';' && echo "${prefixes[*]}")
    # Optimised as the tested program is, without the debugging information that the archive's
    # stripped program would not carry anyway (a fifth of the compile time).
    cmake -S "$project_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 \
        -DDONT_CRASH_PORTABLE=ON -DDONT_CRASH_TESTS=OFF -DDONT_CRASH_BENCH=OFF \
        -DDONT_CRASH_WERROR="$(ci_werror)" "-DCMAKE_PREFIX_PATH=$prefix_path" \
        "-DZLIB_LIBRARY=$zlib" >/dev/null
    cmake --build "$build" -j 2 --target dont-crash content_icon
}

timed "build-linux-archive: packages" install_packages
timed "build-linux-archive: static libraries" build_libraries
timed "build-linux-archive: the program" build_program

# --- 4. The archive ------------------------------------------------------------------------------
archive=$(cpack_package "$build")
echo "build-linux-archive: $archive ($(du -k "$archive" | cut -f1) KiB)"
