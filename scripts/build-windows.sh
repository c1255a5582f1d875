#!/usr/bin/env bash
# Builds the Windows program on this Linux machine: build-windows/dont-crash.exe with its Content/
# beside it, and the test executables that scripts/test-windows.sh runs under Wine.
#   1. Installs the MinGW-w64 cross compiler, Windows zlib and Wine with apt-get (idempotent).
#   2. Builds GLFW, libpng and GoogleTest for Windows from Debian's source packages, statically,
#      once per version, into a cache folder; GLM's headers are copied from the build machine.
#   3. Builds the content generator, the content tool and the program for the build machine
#      (build-host/, shared with the browser build).
#   4. Cross-builds the engine, its tests and its content into build-windows/.
#   5. Packs the release archive build-windows/dont-crash-<version>-windows-x86_64.zip.
#
# The dependency cache is $XDG_CACHE_HOME/dont-crash/windows-deps (~/.cache/... by default; set
# DONT_CRASH_WINDOWS_DEPS to move it). It lies outside the work tree so that a removed build folder
# or a fresh clone (every CI run starts from one) does not build the libraries again; library_build
# (scripts/lib.sh) says how its folders are named and renewed.
set -euo pipefail

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
build=$project_root/build-windows
toolchain=$project_root/cmake/mingw-w64-x86_64.cmake
cache=${DONT_CRASH_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/dont-crash/windows-deps}
jobs=2 # the machine's two cores are shared

report() {
    echo "build-windows: $*"
}

# --- 1. Packages ---------------------------------------------------------------------------------
install_packages() {
    # The Linux build's packages too: the content generator is built natively, glad generates the
    # loader and GLM's headers serve both systems.
    "$project_root/scripts/setup.sh"
    "$project_root/scripts/apt-install.sh" g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev \
        wine wine64 dpkg-dev
}

# --- 2. Windows libraries ------------------------------------------------------------------------
build_windows_libraries() {
    # Built once into the cache (library_build in scripts/lib.sh); two builds at once (two work
    # trees, say) share it, one waiting for the other.
    library_cache_open "$cache" x86_64-w64-mingw32-g++-posix "$toolchain"
    library_build glfw glfw3 -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF \
        -DGLFW_BUILD_DOCS=OFF
    library_build libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
        -DPNG_TESTS=OFF
    # gtest's own Windows threading serves; its pthread path is for POSIX systems.
    library_build googletest googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON
    prefixes=("${library_prefixes[@]}")

    # GLM is headers only: the build machine's copy and its CMake package file serve as they are.
    # They are copied into a prefix of their own so that the cross build never searches the
    # machine's /usr/include.
    local glm_version glm_prefix old
    glm_version=$(dpkg-query -W -f='${Version}' libglm-dev)
    glm_prefix=$cache/glm-$glm_version
    if [ ! -f "$glm_prefix/.complete" ]; then
        rm -rf "$glm_prefix"
        mkdir -p "$glm_prefix/include" "$glm_prefix/share/cmake"
        cp -r /usr/include/glm "$glm_prefix/include/"
        cp -r /usr/share/cmake/glm "$glm_prefix/share/cmake/"
        touch "$glm_prefix/.complete"
        for old in "$cache"/glm-*; do
            [ "$old" = "$glm_prefix" ] || rm -rf "$old"
        done
    fi
    prefixes+=("$glm_prefix")
    library_cache_close
}

# --- 3. The content generator and the program for the build machine ----------------------------
# The content is generated here, as the Linux build generates it; the Linux program of the same
# tree draws the picture that scripts/test-windows.sh holds the Windows one against.
# --- 4. The engine for Windows -------------------------------------------------------------------
cross_build() {
    local deps_list
    deps_list=$(IFS=';' && echo "${prefixes[*]}")
    cmake -S "$project_root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        "-DDONT_CRASH_WINDOWS_DEPS=$deps_list" -DDONT_CRASH_WERROR="$(ci_werror)" \
        "-DDONT_CRASH_HOST_CONTENTGEN=$host_build/tools/contentgen" >/dev/null
    cmake --build "$build" -j "$jobs"
}

timed "build-windows: packages" install_packages
timed "build-windows: Windows libraries" build_windows_libraries
timed "build-windows: host content generator, content tool and program" build_host_tools
timed "build-windows: cross build" cross_build

# --- 5. The release archive ----------------------------------------------------------------------
archive=$(cpack_package "$build")
report "done: $build/dont-crash.exe, and the archive $archive"
