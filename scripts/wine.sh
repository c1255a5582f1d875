#!/usr/bin/env bash
# Runs a Windows program under Wine with this project's settings: its own prefix inside the Windows
# build folder (made on first use), no debug output, no offer to install Mono or Gecko. CMake's
# cross-compiling emulator for the Windows build, so ctest runs the test executables through it.
# Usage: scripts/wine.sh program.exe [arguments]
#        scripts/wine.sh --boot    (only makes the prefix, if it is not there yet)
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
wine_environment

if [ ! -f "$WINEPREFIX/.ready" ]; then
    mkdir -p "$WINEPREFIX"
    # Two programs started at once must not both create the prefix.
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.ready" ]; then
            started=$SECONDS
            # Wine 64-bit alone: it says it cannot start the 32-bit half, which is not needed.
            wineboot -i 2> >(grep -v 'syswow64' >&2)
            # Wine leaves showing and hiding windows to the window manager, and waits up to 2 s
            # for one to confirm each hide. Our virtual displays have none, so every window a GL
            # test closes cost 2 s. The GL tests' windows are left to Wine itself; the program's
            # stay with the window manager, framed as a user's window is.
            wine reg add 'HKCU\Software\Wine\AppDefaults\gl_tests.exe\X11 Driver' \
                /v Managed /d N /f >/dev/null
            # The prefix is complete once the server that made it has written it out and ended.
            wineserver -w
            touch "$WINEPREFIX/.ready"
            echo "wine: prefix $WINEPREFIX made in $((SECONDS - started)) s" >&2
        fi
    ) 9>"$WINEPREFIX/.boot.lock"
fi
[ "${1:-}" != --boot ] || exit 0
exec wine "$@"
