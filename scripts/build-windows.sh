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
# or a fresh clone (every CI run starts from one) does not build the libraries again. Each library
# gets its own folder named after its Debian source version and a hash of the compiler version,
# the toolchain file and its build options: a change of any of them builds a new folder, and the
# old one is removed once the new one is complete.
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
    "$project_root/scripts/apt-install.sh" g++-mingw-w64-x86-64-posix mingw-w64-tools \
        libz-mingw-w64-dev wine wine64 dpkg-dev
}

# --- 2. Windows libraries ------------------------------------------------------------------------
build_windows_libraries() {
    mkdir -p "$cache"
    # Two builds at once (two work trees, say) share the cache: one waits for the other.
    exec 9>"$cache/.lock"
    flock 9

    # Debian's source index, in an apt configuration of the cache's own (scripts/apt-source.sh).
    apt_dir=$cache/apt
    mkdir -p "$cache/downloads"
    "$project_root/scripts/apt-source.sh" "$apt_dir" -qq update
    source_uris=$("$project_root/scripts/apt-source.sh" "$apt_dir" -qq source --print-uris glfw3 \
        libpng1.6 googletest)

    compiler_version=$(x86_64-w64-mingw32-g++-posix --version | head -n 1)
    prefixes=()

    # build_library NAME SOURCE_PACKAGE [CMAKE_OPTION...]: builds and installs one library into
    # $cache/NAME-VERSION-HASH unless that folder is already complete.
    build_library() {
        local name=$1 package=$2
        shift 2
        local dsc version hash prefix source_dir build_dir started=$SECONDS
        dsc=$(awk -v package="$package" \
            'index($2, package "_") == 1 && $2 ~ /\.dsc$/ { print $2 }' <<<"$source_uris")
        if [ -z "$dsc" ]; then
            echo "build-windows: no source package $package in Debian's index" >&2
            exit 1
        fi
        version=${dsc#"${package}_"}
        version=${version%.dsc}
        hash=$({ echo "$compiler_version"; cat "$toolchain"; printf '%s\n' "$@"; } | sha256sum)
        prefix=$cache/$name-$version-${hash:0:12}
        prefixes+=("$prefix")
        if [ -f "$prefix/.complete" ]; then
            report "$name $version: cached in $prefix"
            return
        fi

        (cd "$cache/downloads" &&
            "$project_root/scripts/apt-source.sh" "$apt_dir" -qq source --download-only \
                "$package=$version")
        source_dir=$cache/src/$name
        build_dir=$cache/build/$name
        rm -rf "$source_dir" "$build_dir" "$prefix"
        mkdir -p "$cache/src"
        dpkg-source -q -x "$cache/downloads/$dsc" "$source_dir" >/dev/null
        cmake -S "$source_dir" -B "$build_dir" -G Ninja -Wno-dev \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
        cmake --build "$build_dir" -j "$jobs" >/dev/null
        cmake --install "$build_dir" >/dev/null
        touch "$prefix/.complete"
        rm -rf "$source_dir" "$build_dir"
        for old in "$cache/$name"-*; do
            [ "$old" = "$prefix" ] || rm -rf "$old"
        done
        report "$name $version: built in $((SECONDS - started)) s into $prefix"
}

build_library glfw glfw3 -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
build_library libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
    -DPNG_TESTS=OFF
# gtest's own Windows threading serves; its pthread path is for POSIX systems.
build_library googletest googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON

# GLM is headers only: the build machine's copy and its CMake package file serve as they are. They
# are copied into a prefix of their own so that the cross build never searches the machine's
# /usr/include.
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
flock -u 9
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
