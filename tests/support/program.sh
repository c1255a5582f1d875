# Sourced by the end-to-end scripts: runs the program in the current (virtual) display with its
# output captured, and the steps they all share. Callers use `set -euo pipefail`.

# start_program <program>: starts it in the background; sets `pid` and the scratch folder `work`,
# both cleaned up when the script exits.
start_program() {
    work=$(mktemp -d)
    "$1" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    trap 'kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
}

fail() {
    echo "FAIL: $*"
    echo "--- stdout"; cat "$work/stdout"
    echo "--- stderr"; cat "$work/stderr"
    exit 1
}

alive() { kill -0 "$pid" 2>/dev/null; }

# wait_for_window: sets `window` to the program's one window, or fails after 30 s.
wait_for_window() {
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^dont crash$' | head -n 1) ||
        fail "no window named 'dont crash'"
}

# screenshot <name>: the window's picture as $work/<name>.png.
screenshot() {
    alive || fail "the program ended before screenshot $1"
    timeout 10 import -window "$window" "$work/$1.png" 2>>"$work/stderr" || fail "no screenshot $1"
}

# Share of a screenshot, in percent, that is the clear colour (0.4, 0, 0.7) = (102, 0, 178).
clear_percent() {
    convert "$1" -fuzz 3% -fill white -opaque 'rgb(102,0,178)' -fill black +opaque white \
        -format '%[fx:int(100*mean+0.5)]' info:
}

# quit_with_escape: presses Escape and expects the program to end with exit code 0 within 5 s.
quit_with_escape() {
    alive || fail "the program ended before Escape"
    xdotool key --window "$window" Escape
    for _ in $(seq 50); do
        alive || break
        sleep 0.1
    done
    alive && fail "still running 5 s after Escape"
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit code $status"
}
