#!/usr/bin/env bash
# Shows that the program works on a machine with no screen: runs it inside a virtual display,
# saves a screenshot, ends it with an Escape key press, then prints what it printed and its exit
# code. Fails, with the program's output, if no window shows or Escape does not end it with 0.
# Usage: scripts/headless-run.sh <program> <screenshot.png> [seconds to run, default 3]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../tests/support/program.sh
source "$(dirname "$0")/../tests/support/program.sh"
if [ $# -lt 2 ] || [ $# -gt 3 ] || ! [[ ${3:-3} =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "usage: $0 <program> <screenshot.png> [seconds to run]" >&2
    exit 2
fi
program_need_display "$0" "$@"
program=$1
screenshot=$2
seconds=${3:-3}

run=$(mktemp -d)
trap 'program_stop "$run"; rm -rf "$run"' EXIT
program_start "$run" "$program"
program_window "$run" 20 >/dev/null
sleep "$seconds"
program_screenshot "$run" "$screenshot"
program_quit "$run" 10

cat "$run/stdout"
cat "$run/stderr" >&2
echo "dont-crash ran for ${seconds}s headless; screenshot saved to $screenshot; exit code 0"
