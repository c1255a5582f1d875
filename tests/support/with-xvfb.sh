#!/usr/bin/env bash
# Runs a command inside its own virtual X display (Xvfb, drawn by Mesa's llvmpipe), so that tests
# that need a window or an OpenGL context pass on a machine with no screen and no GPU. Xvfb picks a
# free display number itself (-displayfd), so several of these can run side by side.
set -euo pipefail

fifo=$(mktemp -u)
mkfifo "$fifo"
xvfb_pid=
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}
trap 'stop_xvfb; rm -f "$fifo"' EXIT

# A display is only handed on once a client has been served by it: on a loaded machine running
# many of these in turn, a server has been seen to name a display that then refused the program.
# Such a server is replaced by a new one, which picks its number afresh.
display=
for attempt in 1 2 3; do
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    if read -r -t 20 display <"$fifo" && xdpyinfo -display ":$display" >/dev/null 2>&1; then
        break
    fi
    echo "with-xvfb: Xvfb did not serve a display (attempt $attempt)" >&2
    stop_xvfb
    display=
done
[ -n "$display" ] || exit 1
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
