#!/usr/bin/env bash
# Runs a Windows program under Wine with this project's settings: its own prefix inside the Windows
# build folder (made on first use), no debug output, no offer to install Mono or Gecko. CMake's
# cross-compiling emulator for the Windows build, so ctest runs the test executables through it.
# Usage: scripts/wine.sh program.exe [arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ ! -f "$WINEPREFIX/.booted" ]; then
    mkdir -p "$WINEPREFIX"
    # Two tests started at once must not both create the prefix.
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.booted" ]; then
            wineboot -i
            touch "$WINEPREFIX/.booted"
        fi
    ) 9>"$WINEPREFIX/.boot.lock"
fi
exec wine "$@"
