#!/usr/bin/env bash
# Runs a command inside a virtual X display (Xvfb, drawn by Mesa's llvmpipe), so that tests that
# need a window or an OpenGL context pass on a machine with no screen and no GPU. Xvfb picks a free
# display number itself (-displayfd), so several of these can run side by side.
#   with-xvfb.sh <command...>   in a display of its own, or in the shared one that
#                               $DONT_CRASH_SHARED_DISPLAY names, while that one is up
#   with-xvfb.sh --serve <file> starts a display that outlives this script, for many short test
#                               processes to share (ctest's GL tests), and writes it to <file>
#   with-xvfb.sh --stop <file>  ends that display
set -euo pipefail

# start_server <descriptor to write the display number to>: starts Xvfb in the background.
# -noreset: by default an X server resets whenever its last client disconnects, and a client that
# connects during the reset is refused. Scripts poll the display with short-lived clients
# (xdotool, import) while the program starts, so without it the program itself was now and then
# refused ("Failed to open display"); and the GL tests' processes come and go one after another.
start_server() {
    local fifo=$1
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" \
        >/dev/null 2>&1 </dev/null &
    xvfb_pid=$!
    if ! read -r -t 20 display <"$fifo"; then
        echo "with-xvfb: Xvfb did not start" >&2
        kill "$xvfb_pid" 2>/dev/null || true
        return 1
    fi
}

# A shared display file holds "<display> <pid>".
shared_display() {
    local file=$1 display pid
    [ -n "$file" ] && [ -f "$file" ] || return 1
    read -r display pid <"$file" || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    echo "$display"
}

fifo=$(mktemp -u)
mkfifo "$fifo"
trap 'rm -f "$fifo"' EXIT

case "${1:-}" in
--serve)
    start_server "$fifo"
    echo ":$display $xvfb_pid" >"$2"
    exit 0
    ;;
--stop)
    if [ -f "$2" ]; then
        read -r _ pid <"$2" || true
        [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true
        rm -f "$2"
    fi
    exit 0
    ;;
esac

if display=$(shared_display "${DONT_CRASH_SHARED_DISPLAY:-}"); then
    export DISPLAY=$display
else
    start_server "$fifo"
    trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true
          rm -f "$fifo"' EXIT
    export DISPLAY=":$display"
fi
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
