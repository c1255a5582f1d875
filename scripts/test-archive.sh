#!/usr/bin/env bash
# Makes a build's release archive with CPack (cmake/Packaging.cmake) and proves it the way a user
# gets it: unpacked into an empty folder, the archive holds one folder with the program and
# exactly the Content the build generated, and the program runs from there (natively on Linux,
# under Wine for the Windows build): the window, the exact output, the scene, and Escape with
# exit code 0, through the same scripts as the build's own program (tests/e2e). On Linux the
# program must need nothing of the build tree: no RPATH or RUNPATH, and every library it links
# found outside the source and build folders.
# Usage: scripts/test-archive.sh <build directory>   (build, or build-windows)
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
    echo "usage: scripts/test-archive.sh <build directory with CPackConfig.cmake>" >&2
    exit 1
fi
build=$(cd "$1" && pwd)
program_name=dont-crash
if [ -f "$build/dont-crash.exe" ]; then
    program_name=dont-crash.exe
    [ -n "${DONT_CRASH_WINE_SESSION:-}" ] || exec "$project_root/scripts/wine-session.sh" "$0" "$@"
fi
# shellcheck source=SCRIPTDIR/../tests/support/program.sh
source "$project_root/tests/support/program.sh"
program_need_display "$0" "$@"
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

# The program and the Content the build generated, byte for byte, and nothing else.
expected=$( (
    echo "$program_name"
    cd "$build" && find Content -type f
) | sort)
listed=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
[ "$listed" = "$expected" ] ||
    fail "the archive holds $(echo "$listed" | tr '\n' ' ')" \
        "instead of $(echo "$expected" | tr '\n' ' ')"
diff -r "$build/Content" "$folder/Content" >/dev/null ||
    fail "the archive's Content differs from the build's"
[ -x "$folder/$program_name" ] || fail "$program_name is not executable in the archive"
echo "contents: $program_name and the build's" \
    "$(echo "$expected" | grep -c '^Content/') Content files"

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

# Run from a folder of its own: the working directory plays no part.
cd "$work"
"$project_root/tests/e2e/start_and_escape.sh" "${run_program[@]}" "$folder/$program_name"
"$project_root/tests/e2e/scene_shows.sh" "${run_program[@]}" "$folder/$program_name"
echo "PASS: $name unpacked into an empty folder runs there"
