#!/usr/bin/env bash
# Proves the Debian package that scripts/build-deb.sh made, the way a user gets it; needs root (or
# sudo) and must find the package not installed.
#   1. The package itself: lintian reports no error and no warning (the few it must accept are
#      overridden, with the reason, in packaging/lintian-overrides); the menu entry passes
#      desktop-file-validate without a remark, the metainfo appstreamcli validate without an error
#      or a warning; the package holds exactly the expected files, its Content and icons the
#      build's, byte for byte; its dependencies name the package of every library the program
#      links.
#   2. apt-get installs it, as a user would (apt-get install ./dont-crash_<version>_amd64.deb).
#      `dont-crash` is found on a user's PATH as /usr/games/dont-crash, a link that the program
#      resolves to /usr/lib/dont-crash/dont-crash, whose Content it finds. Started from an
#      unrelated folder in a virtual display: its window (with the class the menu entry names),
#      the exact output, a click that walks the player, the same scene as the build's own program,
#      and Escape with exit code 0 (tests/e2e).
#   3. apt-get purges it, with what its installation pulled in, and none of its files or folders
#      is left. This runs whatever failed before: the machine is left as it was found.
# Usage: scripts/test-deb.sh [package]   (build-deb/dont-crash_*_amd64.deb by default)
set -euo pipefail

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
build=$project_root/build-deb
# shellcheck source=SCRIPTDIR/../tests/support/program.sh
source "$project_root/tests/support/program.sh"

fail() {
    echo "FAIL: test-deb: $*" >&2
    exit 1
}
report() {
    echo "test-deb: $*"
}

if [ $# -gt 0 ]; then
    deb=$(realpath "$1")
else
    debs=("$build"/dont-crash_*_amd64.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "not exactly one package in $build: run scripts/build-deb.sh first"
    fi
    deb=${debs[0]}
fi
[ -x "$build/dont-crash" ] || fail "no program in $build to compare with: run scripts/build-deb.sh"
program_need_display "$0" "$@"
"$project_root/scripts/apt-install.sh" lintian desktop-file-utils appstream

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# Other builds on the machine may hold apt's lock for a while.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}
installed dont-crash && fail "dont-crash is installed already; this test installs and removes it"

work=$(mktemp -d)
run=$work/run
pulled_in=()
cleanup() {
    local status=$?
    [ ! -d "$run" ] || program_stop "$run"
    if installed dont-crash || [ ${#pulled_in[@]} -ne 0 ]; then
        echo "test-deb: removing dont-crash ${pulled_in[*]}"
        "${apt[@]}" purge -y -qq dont-crash "${pulled_in[@]}" >/dev/null || status=1
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# --- 1. The package ------------------------------------------------------------------------------
stage_start=$SECONDS
report "$deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --info "$deb" control | sed 's/^/  /'
[ "$(dpkg-deb -f "$deb" Package)" = dont-crash ] || fail "the package is not named dont-crash"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "the package is not for amd64"
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "dont-crash_${version}_amd64.deb" ] ||
    fail "$(basename "$deb") is not named dont-crash_${version}_amd64.deb"

echo "== lintian"
lintian --info --display-info --show-overrides --fail-on error,warning "$deb" ||
    fail "lintian reports an error or a warning"

# Its files, as dpkg will install them.
dpkg-deb -x "$deb" "$work/root"
mapfile -t metainfo_files < <(cd "$work/root" && find usr/share/metainfo -name '*.metainfo.xml')
[ ${#metainfo_files[@]} -eq 1 ] || fail "not exactly one metainfo file: ${metainfo_files[*]}"
metainfo=/${metainfo_files[0]}
id=$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$work/root$metainfo")
[ "$metainfo" = "/usr/share/metainfo/$id.metainfo.xml" ] ||
    fail "the metainfo file $metainfo is not named after its ID, $id"
listed=$(cd "$work/root" && find . -type f -o -type l | sed 's|^\.||' | sort)
expected=$( (
    echo /usr/lib/dont-crash/dont-crash
    (cd "$build" && find Content -type f) | sed 's|^|/usr/lib/dont-crash/|'
    (cd "$build/icons" && find hicolor -type f) | sed 's|^|/usr/share/icons/|'
    cat <<EOF
/usr/games/dont-crash
/usr/share/applications/dont-crash.desktop
$metainfo
/usr/share/man/man6/dont-crash.6.gz
/usr/share/doc/dont-crash/copyright
/usr/share/doc/dont-crash/changelog.gz
/usr/share/lintian/overrides/dont-crash
EOF
) | sort)
[ "$listed" = "$expected" ] ||
    fail "the package's files differ from the expected ones:"$'\n'"$(diff <(echo "$expected") \
        <(echo "$listed"))"
diff -r "$build/Content" "$work/root/usr/lib/dont-crash/Content" >/dev/null ||
    fail "the package's Content differs from the build's"
diff -r "$build/icons/hicolor" "$work/root/usr/share/icons/hicolor" >/dev/null ||
    fail "the package's icons differ from the build's"
[ "$(readlink "$work/root/usr/games/dont-crash")" = ../lib/dont-crash/dont-crash ] ||
    fail "/usr/games/dont-crash is not the link ../lib/dont-crash/dont-crash"
echo "files: the program, $(grep -c '^/usr/lib/dont-crash/Content/' <<<"$expected") Content" \
    "files and $(grep -c '^/usr/share/icons/' <<<"$expected") icons as the build made them," \
    "the link, the menu entry, the metainfo, the manual page and the documents"

echo "== desktop-file-validate"
remarks=$(desktop-file-validate "$work/root/usr/share/applications/dont-crash.desktop" 2>&1) ||
    true
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
echo "no remark"
echo "== appstreamcli validate"
appstreamcli validate --no-net --pedantic --explain "$work/root$metainfo" ||
    fail "appstreamcli finds a warning or an error"

# The dependencies: dpkg-shlibdeps' work, so the package of each library the program links, found
# on this machine where the build linked it, must be named.
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(awk -v RS='[,|]' '{ print $1 }' <<<"$depends")
# owner_of <library file>: the package that installed it. With /usr merged, dpkg knows a library by
# the path its package gave, under /lib or /usr/lib, which need not be the path ldd found.
owner_of() {
    local path owner
    for path in "$1" "$(realpath "$1")" "${1#/usr}" "/usr$1"; do
        owner=$(dpkg -S "$path" 2>/dev/null | grep -v '^diversion' | head -n 1 | cut -d: -f1)
        [ -z "$owner" ] || break
    done
    echo "$owner"
}
libraries=$(readelf -d "$build/dont-crash" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $libraries; do
    path=$(ldd "$build/dont-crash" | awk -v name="$library" '$1 == name { print $3 }')
    owner=$(owner_of "$path")
    [ -n "$owner" ] || fail "no package owns $path ($library)"
    grep -qxF "$owner" <<<"$depended" ||
        fail "the dependencies do not name $owner, which holds $library: $depends"
    echo "depends: $library from $owner"
done
report "the package: $((SECONDS - stage_start)) s"

# --- 2. Installed and run ------------------------------------------------------------------------
stage_start=$SECONDS
# Every file and folder it brings that the machine does not have yet must go again with it.
mapfile -t brought < <(cd "$work/root" && find . -mindepth 1 | sed 's|^\.||' | sort)
new=()
for path in "${brought[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        [ -d "$path" ] || fail "$path is on this machine already"
    else
        new+=("$path")
    fi
done
# What the installation pulls in besides: removed again at the end unless by then something else
# has asked for it too (apt marks it installed by hand then).
mapfile -t would_install < <("${apt[@]}" install -s --no-install-recommends "$deb" |
    awk '$1 == "Inst" && $2 != "dont-crash" { print $2 }')
echo "== apt-get install $deb"
"${apt[@]}" install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    fail "apt-get could not install the package:"$'\n'"$(cat "$work/apt.log")"
for package in "${would_install[@]}"; do
    apt-mark showauto "$package" | grep -q . && pulled_in+=("$package")
done
installed dont-crash || fail "dpkg does not have dont-crash installed"
echo "installed; pulled in: ${pulled_in[*]:-nothing}"

# A user's PATH (/etc/profile's), and a folder that has nothing to do with the program.
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
mkdir "$work/elsewhere"
cd "$work/elsewhere"
[ "$(command -v dont-crash)" = /usr/games/dont-crash ] ||
    fail "dont-crash on the PATH is $(command -v dont-crash), not /usr/games/dont-crash"

# Started through the link, the program is the real file, and its window is the menu entry's.
mkdir "$run"
program_start "$run" dont-crash
window=$(program_window "$run")
executable=$(readlink "/proc/$(program_pid "$run")/exe")
[ "$executable" = /usr/lib/dont-crash/dont-crash ] ||
    program_fail "$run" "started through the link, the program runs as $executable"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/dont-crash.desktop)
[ "$class" = "$entry_class" ] ||
    program_fail "$run" "the window's class is '$class', the menu entry names '$entry_class'"
program_quit "$run"
echo "ok: dont-crash runs as $executable; its window's class is the menu entry's, '$class'"

"$project_root/tests/e2e/start_and_escape.sh" dont-crash
CLICK_WALKS_KEEP=$work/installed.png "$project_root/tests/e2e/click_walks.sh" dont-crash
SCENE_SHOWS_KEEP=$work/build.png "$project_root/tests/e2e/scene_shows.sh" "$build/dont-crash"
picture_same_scene "$work/installed.png" "$work/build.png" ||
    fail "the installed program's scene is not the build's"
cd "$project_root"
report "installed and run: $((SECONDS - stage_start)) s"

# --- 3. Removed ----------------------------------------------------------------------------------
echo "== apt-get purge dont-crash ${pulled_in[*]}"
"${apt[@]}" purge -y -qq dont-crash "${pulled_in[@]}" >/dev/null
pulled_in=()
status=$(dpkg-query -W -f='${Status}' dont-crash 2>/dev/null) || true
[ -z "$status" ] || [[ $status == *" not-installed" ]] ||
    fail "dpkg still has dont-crash: $status"
left=()
for path in "${new[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
echo "removed: none of the ${#new[@]} files and folders it brought is left"
report "PASS"
