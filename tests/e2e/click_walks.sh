#!/usr/bin/env bash
# A left click on the ground sends the player walking, and the camera follows it: while it walks the
# whole picture shifts, far more than the idle animation alone changes it. Escape then ends the
# program with exit code 0.
set -euo pipefail
program=$1
work=$(mktemp -d)
"$program" >"$work/stdout" 2>"$work/stderr" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- stdout"; cat "$work/stdout"
    echo "--- stderr"; cat "$work/stderr"
    exit 1
}
alive() { kill -0 "$pid" 2>/dev/null; }
shot() {
    alive || fail "the program ended before screenshot $1"
    timeout 10 import -window "$window" "$work/$1.png" 2>>"$work/stderr" || fail "no screenshot $1"
}
# Pixels that differ between two screenshots by more than a little noise.
changed() {
    local count
    count=$(compare -metric AE -fuzz 2% "$work/$1.png" "$work/$2.png" null: 2>&1 >/dev/null) || true
    [[ $count =~ ^[0-9]+$ ]] || fail "compare $1 $2: $count"
    echo "$count"
}

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^dont crash$' | head -n 1) ||
    fail "no window named 'dont crash'"

# The player stands on its start node at the window's centre; only its idle animation moves.
sleep 2
shot idle1
sleep 0.4
shot idle2
idle=$(changed idle1 idle2)

# (572, 447) is where the ground point (8, 0, 4), navigation node 6, is drawn from the start: a walk
# of two links, 16 units, about 1.6 s.
xdotool mousemove --window "$window" 572 447 click 1
sleep 0.4
shot walk1
sleep 0.4
shot walk2
first=$(changed idle2 walk1)
second=$(changed walk1 walk2)

# 1% of the 800x600 window, and well above what the idle animation changes.
floor=$((800 * 600 / 100))
threshold=$((idle * 4 > floor ? idle * 4 : floor))
echo "changed pixels: idle $idle, after the click $first, while walking $second (threshold $threshold)"
[ "$first" -gt "$threshold" ] || fail "the picture did not move after the click ($first pixels)"
[ "$second" -gt "$threshold" ] || fail "the picture did not move while walking ($second pixels)"

alive || fail "the program ended before Escape"
xdotool key --window "$window" Escape
for _ in $(seq 50); do
    alive || break
    sleep 0.1
done
alive && fail "still running 5 s after Escape"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"
echo "PASS: a click moved the view while the player walked; exit code 0 after Escape"
