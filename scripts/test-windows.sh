#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: ctest in build-windows/ runs the unit tests (one ctest
# entry per case) and the GL tests (inside their own Xvfb) through scripts/wine.sh. Build first
# with scripts/build-windows.sh. Extra arguments go to ctest (for example -R ContentPaths).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-windows
if [ ! -f "$build/dont-crash.exe" ] || [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "test-windows: no Windows build in $build; run scripts/build-windows.sh first" >&2
    exit 1
fi

# Wine's desktop process, started with the first program of the session below, chooses the
# graphics driver for every window of the session: without a display it chooses none, and no later
# program can open a window. So the session gets a display of its own for its whole length; the GL
# tests still run in their own.
if [ -z "${DISPLAY:-}" ]; then
    exec "$root/tests/support/with-xvfb.sh" "$0" "$@"
fi

export WINEPREFIX=$build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

report() {
    echo "test-windows: $*"
}

# A server of this prefix left over from an earlier run would keep its old settings, and -p below
# fails while one runs.
wineserver -k 2>/dev/null || true

stage_start=$SECONDS
if [ ! -f "$WINEPREFIX/.booted" ]; then
    mkdir -p "$WINEPREFIX"
    # Wine 64-bit alone: it says it cannot start the 32-bit half, which is not needed.
    wineboot -i 2> >(grep -v 'syswow64' >&2)
    wineserver -w
    touch "$WINEPREFIX/.booted"
    report "Wine prefix created in $((SECONDS - stage_start)) s"
fi

# A server that stays up between the test processes: each then starts in well under a second,
# where a cold start costs several.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# The first program of a session starts Wine's own services and its desktop process, which then
# live as long as the server. Started from a test, they would inherit its output pipe and keep it
# open, and ctest would wait for the end of that output until its timeout; started here, they hold
# nothing of ctest's.
"$root/scripts/wine.sh" cmd /c exit </dev/null >/dev/null 2>&1

stage_start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure "$@" || status=$?
report "ctest under Wine: $((SECONDS - stage_start)) s, exit code $status"
exit "$status"
