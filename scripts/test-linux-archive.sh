#!/usr/bin/env bash
# Proves the Linux archive that scripts/build-linux-archive.sh made, as someone on another
# distribution gets it. Needs root: it builds a Debian root file system and enters it.
#   1. The archive's contents as every release archive's are checked (scripts/test-archive.sh):
#      one folder with the program, its Content, the icon and the menu entry, as the build made
#      them. The program is run in 4, not here.
#   2. What the program asks of the system: its libraries (NEEDED) are only the C library's,
#      OpenGL's and X11's; its symbol versions are only the C library's (no GLIBCXX_ or CXXABI_ of
#      the C++ runtime, no GCC_ of libgcc), the newest of them no newer than glibc_floor, the
#      oldest C library it runs on, which the README states.
#   3. The menu entry: install-desktop-entry.sh, run from a folder whose name holds spaces and the
#      characters Exec must escape, puts the entry and the icon into a home folder of its own;
#      desktop-file-validate has no remark; GLib (as GNOME's menus do) starts the program from the
#      entry; --remove takes both away again; from a folder with a % in its name it refuses.
#   4. A minimal Debian 12 root with only the C library, Mesa's drivers and the X11 client
#      libraries (mmdebstrap --variant=essential; cached, see below), in which neither GLFW nor
#      libpng is: the archive unpacked there, ldd of the program lists only the allowed libraries
#      and what the system's own bring with them, and the program, run in the root against the
#      virtual display, opens its window with the exact output, draws the scene that the build's
#      own program draws (the host build, build_host_tools in scripts/lib.sh), walks the player
#      on a click and ends with exit code 0 on Escape (tests/e2e). The root is entered with chroot
#      in a mount namespace of its own, which mounts /proc (the program finds its Content through
#      /proc/self/exe) and the display's socket folder there, and which takes both away when the
#      program ends. The first picture in the root is kept as build-linux-archive/in-root.png.
#
# The root is kept as a tar file in $XDG_CACHE_HOME/dont-crash/linux-root (~/.cache/... by default;
# set DONT_CRASH_LINUX_ROOT to move it), named after a hash of its package list, the apt sources
# and mmdebstrap's version: a change of any of them makes it anew (one to two minutes here, most of
# it spent installing the packages), and the old one is removed. Each run unpacks a fresh copy (a
# few seconds).
set -euo pipefail

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
build=$project_root/build-linux-archive
# The oldest C library the program runs on; the README's Linux archive section says so too.
glibc_floor=2.35
root_cache=${DONT_CRASH_LINUX_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/dont-crash/linux-root}
# The system's graphics stack and nothing more, besides the essential packages: OpenGL through
# libglvnd and Mesa (llvmpipe draws without a GPU), and the X11 client libraries that GLFW links
# (libX11) or opens when it starts.
root_packages=(libgl1 libglx-mesa0 libgl1-mesa-dri libx11-6 libx11-xcb1 libxcursor1 libxext6
    libxi6 libxinerama1 libxrandr2 libxrender1 libxxf86vm1)
apt_sources=/etc/apt/sources.list.d/debian.sources

fail() {
    echo "FAIL: test-linux-archive: $*" >&2
    exit 1
}

if [ ! -x "$build/dont-crash" ] || [ ! -f "$build/CPackConfig.cmake" ]; then
    fail "no Linux archive build in $build: run scripts/build-linux-archive.sh first"
fi
[ "$(id -u)" -eq 0 ] || fail "needs root, to build a root file system and run the program in it"
# shellcheck source=SCRIPTDIR/../tests/support/program.sh
source "$project_root/tests/support/program.sh"
program_need_display "$0" "$@"
"$project_root/scripts/apt-install.sh" mmdebstrap desktop-file-utils libglib2.0-bin
# The build's own program draws the reference picture, and the content tool beside it compares.
build_host_tools >/dev/null
export DONT_CRASH_CONTENT_TOOL=$host_build/tools/contenttool

archive=$(cpack_package "$build")
release=$(basename "$archive" .tar.gz)
work=$(mktemp -d)
system_root=$work/root
# The mounts live in the program's own mount namespace and end with it; a mount seen here under
# the root would mean that the X11 socket folder could be removed with it.
cleanup() {
    if grep -qF " $system_root/" /proc/self/mountinfo; then
        echo "FAIL: test-linux-archive: something is mounted under $system_root; left in place" >&2
        exit 1
    fi
    rm -rf "$work"
}
trap cleanup EXIT
e2e=$project_root/tests/e2e
echo "archive: $archive ($(du -k "$archive" | cut -f1) KiB)"

# The libraries the system brings: the C library's (and the parts older ones keep apart: libdl,
# libpthread, librt), OpenGL's and the X11 client libraries.
system_library() {
    local c_library='lib(c|m|dl|pthread|rt)\.so\.[0-9]+|ld-linux-x86-64\.so\.2'
    local x11='libX[[:alnum:]-]*\.so\.[0-9]+|libxcb[[:alnum:]-]*\.so\.[0-9]+'
    [[ $1 =~ ^($c_library|libGL\.so\.1|$x11)$ ]]
}

# The functions below run as checks (check in scripts/lib.sh), where set -e does not act: each
# step that can fail says so itself.

# needed_libraries <program>: its NEEDED entries, one a line.
needed_libraries() {
    local dynamic
    dynamic=$(readelf -d "$1") || return 1
    sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dynamic" | grep . ||
        { echo "no NEEDED entries in $1" >&2 && return 1; }
}

# --- 2. What the program asks of the system ------------------------------------------------------
program_needs() {
    local program=$1 needed library symbols versions beyond newest
    needed=$(needed_libraries "$program") || return 1
    for library in $needed; do
        if ! system_library "$library"; then
            echo "the program needs $library, which is not the C library's, OpenGL's or X11's"
            return 1
        fi
    done
    echo "needed: $(tr '\n' ' ' <<<"$needed")"
    symbols=$(readelf -V "$program") || return 1
    versions=$(sed -n 's/.*Name: \([^ ]*\) .*/\1/p' <<<"$symbols" | sort -uV)
    beyond=$(grep -v '^GLIBC_[0-9.]*$' <<<"$versions" || true)
    if [ -n "$beyond" ]; then
        echo "the program needs symbol versions beyond the C library's: $(tr '\n' ' ' <<<"$beyond")"
        return 1
    fi
    newest=$(sort -V <<<"${versions//GLIBC_/}" | tail -n 1)
    if [ -z "$newest" ]; then
        echo "the program references no GLIBC_ symbol version"
        return 1
    fi
    if [ "$(printf '%s\n' "$newest" "$glibc_floor" | sort -V | tail -n 1)" != "$glibc_floor" ]; then
        echo "the program needs glibc $newest, newer than $glibc_floor: $(objdump -T "$program" |
            grep -F "GLIBC_$newest" | awk '{ print $NF }' | tr '\n' ' ')"
        return 1
    fi
    if ! grep -qF "glibc $glibc_floor or later" "$project_root/README.md"; then
        echo "the README does not say 'glibc $glibc_floor or later'"
        return 1
    fi
    echo "symbol versions: the C library's alone, the newest GLIBC_$newest (the README's floor is" \
        "$glibc_floor)"
}

# --- 3. The menu entry ---------------------------------------------------------------------------
# installed_files <data folder>: what of ours is in it.
installed_files() {
    find "$1" -name 'dont-crash*' || echo "cannot search $1"
}

desktop_entry() {
    local home="$work/entry/home of a player"
    local parent="$work/entry/Games \"new\" \$HOME \`id\` back\\slash"
    local folder=$parent/$release data=$home/.local/share
    local entry=$data/applications/dont-crash.desktop
    mkdir -p "$home" "$parent" && tar -C "$parent" -xzf "$archive" || return 1
    env -u XDG_DATA_HOME HOME="$home" "$folder/install-desktop-entry.sh" || return 1
    if ! diff -r "$folder/share/icons/hicolor" "$data/icons/hicolor" >/dev/null; then
        echo "the icons installed are not the archive's"
        return 1
    fi
    local remarks
    if ! remarks=$(desktop-file-validate "$entry" 2>&1) || [ -n "$remarks" ]; then
        echo "desktop-file-validate: $remarks"
        return 1
    fi
    echo "desktop-file-validate: no remark"
    # Started from the entry without a display, the program says so and ends, exactly as when it
    # is started directly: GLib found it through the quoted path. Its output reaches this
    # command's pipe, which stays open until the program has ended.
    local direct launched
    direct=$(env -u DISPLAY -u WAYLAND_DISPLAY "$folder/dont-crash" 2>&1 || true)
    if ! launched=$(env -u DISPLAY -u WAYLAND_DISPLAY gio launch "$entry" 2>&1); then
        echo "gio launch failed: $launched"
        return 1
    fi
    if [ -z "$direct" ] || [ "$launched" != "$direct" ]; then
        echo "started from the menu entry, the program printed '$launched', not '$direct'"
        return 1
    fi
    echo "gio launch started $folder/dont-crash"

    env -u XDG_DATA_HOME HOME="$home" "$folder/install-desktop-entry.sh" --remove || return 1
    local left
    left=$(installed_files "$data")
    if [ -n "$left" ]; then
        echo "left behind by --remove: $left"
        return 1
    fi

    local refused=$parent/100%
    mkdir "$refused" && mv "$folder" "$refused/" || return 1
    if env -u XDG_DATA_HOME HOME="$home" "$refused/$release/install-desktop-entry.sh"; then
        echo "install-desktop-entry.sh wrote an entry for a folder with % in its name"
        return 1
    fi
    left=$(installed_files "$data")
    if [ -n "$left" ]; then
        echo "a refused install left $left"
        return 1
    fi
}

# --- 4. The root without GLFW and libpng ---------------------------------------------------------
# Sets root_tar to the cached root's tar file, making it first if there is none for this package
# list; another run that wants it meanwhile waits.
cached_root() {
    local hash old
    hash=$({
        mmdebstrap --version
        printf '%s\n' "${root_packages[@]}"
        cat "$apt_sources"
    } | sha256sum)
    root_tar=$root_cache/bookworm-${hash:0:12}.tar
    mkdir -p "$root_cache"
    exec 8>"$root_cache/.lock"
    flock 8
    if [ ! -f "$root_tar" ]; then
        echo "making the root $root_tar with mmdebstrap"
        rm -f "$root_tar.new"
        # dpkg need not sync what it writes into a root that becomes a tar file (a third of the
        # time).
        mmdebstrap --quiet --variant=essential --format=tar --dpkgopt=force-unsafe-io \
            --include="$(IFS=, && echo "${root_packages[*]}")" bookworm "$root_tar.new" \
            "$apt_sources"
        mv "$root_tar.new" "$root_tar"
        for old in "$root_cache"/bookworm-*.tar; do
            [ "$old" = "$root_tar" ] || rm -f "$old"
        done
    fi
    flock -u 8
    exec 8>&-
}

# "${in_root[@]}" <command...>: runs the command in the root, in a mount namespace of its own; the
# same process all along (each step execs the next), so a script that started it can stop it.
# shellcheck disable=SC2016 # expanded by that sh
in_root=(unshare --mount --propagation private -- sh -c '
    mount -t proc proc "$1/proc" && mount --bind /tmp/.X11-unix "$1/tmp/.X11-unix" &&
        root=$1 && shift && exec chroot "$root" "$@"' in-root "$system_root")

make_root() {
    cached_root
    mkdir "$system_root"
    tar -C "$system_root" -xf "$root_tar"
    mkdir -p "$system_root/tmp/.X11-unix"
    tar -C "$system_root/opt" -xzf "$archive"
    echo "root: $root_tar, $("${in_root[@]}" dpkg-query -W | wc -l) packages; the archive" \
        "unpacked into /opt/$release"
}

root_lacks_libraries() {
    local installed packages files
    installed=$("${in_root[@]}" dpkg-query -W) || return 1
    packages=$(awk '$1 ~ /^(libglfw|libpng)/ { print $1 }' <<<"$installed")
    files=$(find "$system_root" \( -name 'libglfw*' -o -name 'libpng*' \) -print) || return 1
    if [ -n "$packages$files" ]; then
        echo "the root has GLFW or libpng: $packages $files"
        return 1
    fi
    echo "the root has neither GLFW nor libpng"
}

root_ldd() {
    local program=/opt/$release/dont-crash listing needed library path brought="" more listed
    if ! listing=$("${in_root[@]}" ldd "$program"); then
        echo "ldd failed: $listing"
        return 1
    fi
    echo "ldd $program, in the root:"
    echo "$listing"
    if grep -q 'not found' <<<"$listing"; then
        echo "a library is not found"
        return 1
    fi
    if awk '$2 == "=>" { print $3 }' <<<"$listing" |
        grep -vqE '^/(usr/)?lib(64|/x86_64-linux-gnu)?/'; then
        echo "a library comes from elsewhere than the system's library folders"
        return 1
    fi
    # What the program names itself must be a system library; what else ldd lists, the system's
    # own libraries bring with them (libX11 its X protocol libraries and theirs).
    needed=$(needed_libraries "$system_root$program") || return 1
    for library in $needed; do
        path=$(awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }' <<<"$listing")
        [ -n "$path" ] || continue
        more=$("${in_root[@]}" ldd "$path") || return 1
        brought+=$(awk '{ print $1 }' <<<"$more")$'\n'
    done
    while read -r listed _; do
        listed=$(basename "$listed")
        if [ "$listed" != linux-vdso.so.1 ] && ! system_library "$listed" &&
            ! grep -qxF "$listed" <<<"$brought"; then
            echo "ldd lists $listed, which is no system library and none of them brings"
            return 1
        fi
    done <<<"$listing"
    echo "every library is the system's: the C library's, OpenGL's, X11's, or one they bring"
}

same_content_as_build() {
    if ! diff -r "$host_build/Content" "$system_root/opt/$release/Content" >/dev/null; then
        echo "the archive's Content is not the build's ($host_build): the pictures cannot agree"
        return 1
    fi
}

# --- Running -------------------------------------------------------------------------------------
check "the archive's contents" "$project_root/scripts/test-archive.sh" --contents-only "$build"
unpacked=$work/unpacked
mkdir "$unpacked"
tar -C "$unpacked" -xzf "$archive"
check "what the program asks of the system" program_needs "$unpacked/$release/dont-crash"
timed "test-linux-archive: the menu entry" check "the menu entry" desktop_entry

timed "test-linux-archive: the root" make_root
check "neither GLFW nor libpng in the root" root_lacks_libraries
check "ldd in the root" root_ldd
check "the archive's Content is the build's" same_content_as_build
run_in_root() {
    check "in the root: window, output and Escape" \
        "$e2e/start_and_escape.sh" "${in_root[@]}" "/opt/$release/dont-crash"
    CLICK_WALKS_KEEP=$build/in-root.png check "in the root: a click walks the player" \
        "$e2e/click_walks.sh" "${in_root[@]}" "/opt/$release/dont-crash"
    SCENE_SHOWS_KEEP=$work/build.png check "the build's own program (the reference picture)" \
        "$e2e/scene_shows.sh" "$host_build/dont-crash"
    check "in the root: the build's picture" picture_same_scene "$build/in-root.png" \
        "$work/build.png"
    echo "the picture in the root: $build/in-root.png"
}
timed "test-linux-archive: the program in the root" run_in_root
checks_verdict test-linux-archive
