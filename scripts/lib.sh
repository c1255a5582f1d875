# shellcheck shell=bash
# What the build and check scripts share, written once. Sourced; it defines functions, the list
# checks_failed that check fills, project_root (the repository) and host_build (see below).
#
#   ci_werror                    ON under CI (CI=true), where warnings are errors; OFF elsewhere
#   project_version <build>      the project's version, from a configured build's CMake cache
#   cpack_package <build>        packs a build with CPack; prints the package's path, or fails
#   timed <name> <command...>    runs a stage of a script and says how long it took
#   check <name> <command...>    runs one check and keeps its verdict, whatever it is, so that
#                                one failure does not hide the others; checks_verdict <who> then
#                                prints the tally and fails if any check did
#   wine_environment             this project's Wine settings (scripts/wine.sh)
#   build_host_tools             the content generator, the content tool and the program for this
#                                machine, in $host_build (build-host/): the browser and Windows
#                                builds write their content with the one and test against the others.
#                                DONT_CRASH_HOST_BUILD names a tree configured already to build them
#                                in instead (CI's build/, which ./test has just built them in)
#
# Static libraries built from Debian's source packages, for the programs that carry their libraries
# (the Windows program, the Linux archive), kept in a cache folder outside the work tree so that a
# fresh clone or a removed build folder does not build them again:
#   library_cache_open <cache> <C++ compiler> [toolchain file]
#                                locks the cache (another build using it waits), refreshes its own
#                                view of Debian's source index (scripts/apt-source.sh) and empties
#                                library_prefixes
#   library_build <name> <source package> [cmake option...]
#                                builds and installs one library into
#                                <cache>/<name>-<version>-<hash> unless that folder is complete, and
#                                adds it to library_prefixes. The hash covers the compiler's
#                                version, the toolchain file and the options: a change of any of
#                                them builds a new folder, and the old one is removed once the new
#                                one is complete
#   library_cache_close          releases the lock

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
host_build=${DONT_CRASH_HOST_BUILD:-$project_root/build-host}

ci_werror() {
    if [ "${CI:-}" = "true" ]; then echo ON; else echo OFF; fi
}

project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

cpack_package() {
    local package
    package=$(cd "$1" && cpack | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p')
    if [ ! -f "$package" ]; then
        echo "FAIL: CPack made no package in $1" >&2
        return 1
    fi
    echo "$package"
}

timed() {
    local name=$1 started=$SECONDS
    shift
    echo "== $name"
    "$@"
    echo "$name: $((SECONDS - started)) s"
}

# Kept when lib.sh is sourced again (tests/support/program.sh sources it too).
[ -n "${checks_failed+set}" ] || checks_failed=()
check() {
    local name=$1
    shift
    echo "== $name"
    if "$@"; then
        echo "ok: $name"
    else
        echo "FAILED: $name"
        checks_failed+=("$name")
    fi
}

checks_verdict() {
    if [ ${#checks_failed[@]} -ne 0 ]; then
        echo "$1: ${#checks_failed[@]} checks failed:"
        printf '  %s\n' "${checks_failed[@]}"
        return 1
    fi
    echo "$1: all checks passed"
}

# Its own prefix inside the Windows build folder, no debug output, no offer to install Mono or
# Gecko; a value set by whoever runs the script wins. Wine reads Unix file names in the locale's
# character set: in UTF-8, a folder named in any script reaches the program as the same name.
wine_environment() {
    export WINEPREFIX=${WINEPREFIX:-$project_root/build-windows/wine}
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
    export LC_ALL=C.UTF-8
}

build_host_tools() {
    mkdir -p "$host_build"
    (
        # One tree for every build that needs it; two run at once wait for each other here.
        flock 9
        if [ -z "${DONT_CRASH_HOST_BUILD:-}" ]; then
            cmake -S "$project_root" -B "$host_build" -G Ninja \
                -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDONT_CRASH_TESTS=OFF -DDONT_CRASH_BENCH=OFF \
                -DDONT_CRASH_WERROR="$(ci_werror)" >/dev/null
        fi
        cmake --build "$host_build" -j 2 --target contentgen contenttool dont-crash
    ) 9>"$host_build/.lock"
}

library_cache_open() {
    library_cache=$1
    library_compiler_version=$("$2" --version | head -n 1)
    library_toolchain=${3:-}
    library_prefixes=()
    mkdir -p "$library_cache/downloads"
    exec 7>"$library_cache/.lock"
    flock 7
    "$project_root/scripts/apt-source.sh" "$library_cache/apt" -qq update
}

library_cache_close() {
    flock -u 7
    exec 7>&-
}

library_build() {
    local name=$1 package=$2
    shift 2
    local uris dsc version hash prefix source_dir build_dir started=$SECONDS old
    local toolchain_option=()
    uris=$("$project_root/scripts/apt-source.sh" "$library_cache/apt" -qq source --print-uris \
        "$package")
    dsc=$(awk -v package="$package" \
        'index($2, package "_") == 1 && $2 ~ /\.dsc$/ { print $2 }' <<<"$uris")
    if [ -z "$dsc" ]; then
        echo "library_build: no source package $package in Debian's index" >&2
        return 1
    fi
    version=${dsc#"${package}_"}
    version=${version%.dsc}
    hash=$({
        echo "$library_compiler_version"
        [ -z "$library_toolchain" ] || cat "$library_toolchain"
        printf '%s\n' "$@"
    } | sha256sum)
    prefix=$library_cache/$name-$version-${hash:0:12}
    library_prefixes+=("$prefix")
    if [ -f "$prefix/.complete" ]; then
        echo "$name $version: cached in $prefix"
        return
    fi

    (cd "$library_cache/downloads" &&
        "$project_root/scripts/apt-source.sh" "$library_cache/apt" -qq source --download-only \
            "$package=$version")
    source_dir=$library_cache/src/$name
    build_dir=$library_cache/build/$name
    rm -rf "$source_dir" "$build_dir" "$prefix"
    mkdir -p "$library_cache/src"
    # apt-get source has checked every file against the signed index already; the uploaders' keys
    # that dpkg-source would check the .dsc with are not installed.
    dpkg-source -q --no-check -x "$library_cache/downloads/$dsc" "$source_dir" >/dev/null
    [ -z "$library_toolchain" ] || toolchain_option=("-DCMAKE_TOOLCHAIN_FILE=$library_toolchain")
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -Wno-dev "${toolchain_option[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
        >/dev/null
    cmake --build "$build_dir" -j 2 >/dev/null
    cmake --install "$build_dir" >/dev/null
    touch "$prefix/.complete"
    rm -rf "$source_dir" "$build_dir"
    for old in "$library_cache/$name"-*; do
        [ "$old" = "$prefix" ] || rm -rf "$old"
    done
    echo "$name $version: built in $((SECONDS - started)) s into $prefix"
}
