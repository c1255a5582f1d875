#!/usr/bin/env bash
# Runs a command inside its own virtual X display (Xvfb, drawn by Mesa's llvmpipe), so that tests
# that need a window or an OpenGL context pass on a machine with no screen and no GPU. Xvfb picks a
# free display number itself (-displayfd), so several of these can run side by side.
set -euo pipefail

fifo=$(mktemp -u)
mkfifo "$fifo"
# -noreset: by default an X server resets whenever its last client disconnects, and a client that
# connects during the reset is refused. Scripts poll the display with short-lived clients
# (xdotool, import) while the program starts, so without it the program itself was now and then
# refused ("Failed to open display").
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$fifo"' EXIT

if ! read -r -t 20 display <"$fifo"; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
