#!/usr/bin/env bash
# Runs a command inside one Wine session for the Windows build: a display for the session's whole
# length, the project's prefix (scripts/wine.sh) made if needed, and one Wine server kept up until
# the command ends, so that every Windows program the command starts (through scripts/wine.sh)
# starts in well under a second where a cold start costs several. Inside a session
# DONT_CRASH_WINE_SESSION is set, and a script that needs one runs itself through this only when
# it is not: scripts/test-windows.sh and scripts/test-archive.sh do.
# Usage: scripts/wine-session.sh <command> [args...]
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"

# Wine's desktop process, started with the first program of the session below, chooses the
# graphics driver for every window of the session: without a display it chooses none, and no later
# program can open a window. So the session gets a display of its own; GL tests that start their
# own Xvfb still draw in theirs.
if [ -z "${DISPLAY:-}" ]; then
    exec "$project_root/tests/support/with-xvfb.sh" "$0" "$@"
fi

wine_environment
export DONT_CRASH_WINE_SESSION=1

# A server of this prefix left over from an earlier run would keep its old settings (its display
# among them), and -p below fails while one runs.
wineserver -k 2>/dev/null || true
"$project_root/scripts/wine.sh" --boot
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# The first program of a session starts Wine's own services and its desktop process, which then
# live as long as the server. Started from a test, they would inherit its output pipe and keep it
# open, and ctest would wait for the end of that output until its timeout; started here, they hold
# nothing of anyone's.
"$project_root/scripts/wine.sh" cmd /c exit </dev/null >/dev/null 2>&1

status=0
"$@" || status=$?
exit "$status"
