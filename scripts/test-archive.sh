#!/usr/bin/env bash
# Makes a build's release archive with CPack (cmake/Packaging.cmake) and proves it the way a user
# gets it: unpacked into an empty folder, the archive holds one folder with the program and
# exactly the Content the build generated (the Linux one also its icon and menu entry, and the
# script that installs them), and the program runs from there (natively on Linux,
# under Wine for the Windows build): the window, the exact output, the scene, and Escape with
# exit code 0, through the same scripts as the build's own program (tests/e2e). On Linux the
# program must need nothing of the build tree: no RPATH or RUNPATH, and every library it links
# found outside the source and build folders (scripts/test-linux-archive.sh then runs it where
# only the system's graphics libraries are).
# Usage: scripts/test-archive.sh [--contents-only] <build directory>
#   (build-linux-archive, or build-windows); --contents-only leaves the running to the caller
#   (scripts/test-linux-archive.sh runs the Linux program where nothing but the system's graphics
#   libraries is, which says more than a run here)
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"

run=yes
if [ "${1:-}" = --contents-only ]; then
    run=no
    shift
fi
if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
    echo "usage: scripts/test-archive.sh [--contents-only] <build directory with" \
        "CPackConfig.cmake>" >&2
    exit 1
fi
build=$(cd "$1" && pwd)
program_name=dont-crash
if [ -f "$build/dont-crash.exe" ]; then
    program_name=dont-crash.exe
    [ "$run" = no ] || [ -n "${DONT_CRASH_WINE_SESSION:-}" ] ||
        exec "$project_root/scripts/wine-session.sh" "$0" "$@"
fi
# shellcheck source=SCRIPTDIR/../tests/support/program.sh
source "$project_root/tests/support/program.sh"
[ "$run" = no ] || program_need_display "$0" "$@"
mapfile -t run_program < <(program_runner "$program_name")

fail() {
    echo "FAIL: test-archive: $*" >&2
    exit 1
}

archive=$(cpack_package "$build")
name=$(basename "$archive")
name=${name%.tar.gz}
name=${name%.zip}
echo "archive: $archive ($(du -k "$archive" | cut -f1) KiB)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$archive")
[ "$(ls -A "$work/unpacked")" = "$name" ] ||
    fail "the archive does not hold exactly one folder, $name"
folder=$work/unpacked/$name

# The program and the Content the build generated, byte for byte, and nothing else; the Linux
# archive also the icon the build generated and the menu entry, in share/ as they go into
# ~/.local/share, and the script that puts them there.
linux=no
[ "$program_name" = dont-crash ] && linux=yes
expected=$( (
    echo "$program_name"
    cd "$build" && find Content -type f
    if [ "$linux" = yes ]; then
        echo install-desktop-entry.sh
        echo share/applications/dont-crash.desktop
        find icons/hicolor -type f | sed 's|^|share/|'
    fi
) | sort)
listed=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
[ "$listed" = "$expected" ] ||
    fail "the archive holds $(echo "$listed" | tr '\n' ' ')" \
        "instead of $(echo "$expected" | tr '\n' ' ')"
diff -r "$build/Content" "$folder/Content" >/dev/null ||
    fail "the archive's Content differs from the build's"
[ -x "$folder/$program_name" ] || fail "$program_name is not executable in the archive"
if [ "$linux" = yes ]; then
    diff -r "$build/icons/hicolor" "$folder/share/icons/hicolor" >/dev/null ||
        fail "the archive's icons differ from the build's"
    [ -x "$folder/install-desktop-entry.sh" ] ||
        fail "install-desktop-entry.sh is not executable in the archive"
fi
contents="$program_name and the build's $(echo "$expected" | grep -c '^Content/') Content files"
if [ "$linux" = yes ]; then
    contents+=", $(echo "$expected" | grep -c '^share/icons/') icons, the menu entry and"
    contents+=" install-desktop-entry.sh"
fi
echo "contents: $contents"

if [ ${#run_program[@]} -eq 0 ]; then
    dynamic=$(readelf -d "$folder/$program_name")
    ! grep -E 'RPATH|RUNPATH' <<<"$dynamic" || fail "the program carries a library search path"
    libraries=$(ldd "$folder/$program_name")
    ! grep 'not found' <<<"$libraries" || fail "a library of the program is not found"
    ! grep -F -e "$project_root" -e "$build" <<<"$libraries" ||
        fail "the program loads a library from the source or build folder"
    echo "libraries: no RPATH or RUNPATH;" \
        "$(grep -c '=>' <<<"$libraries") libraries found, none in the source or build folder"
fi

if [ "$run" = no ]; then
    echo "PASS: $name holds what it should"
    exit 0
fi
# Run from a folder of its own: the working directory plays no part.
cd "$work"
"$project_root/tests/e2e/start_and_escape.sh" "${run_program[@]}" "$folder/$program_name"
"$project_root/tests/e2e/scene_shows.sh" "${run_program[@]}" "$folder/$program_name"
echo "PASS: $name unpacked into an empty folder runs there"
