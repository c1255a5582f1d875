#!/usr/bin/env bash
# Builds every fuzz target (fuzz/XxxFuzz.cpp gives XxxFuzz) with clang, libFuzzer and the address
# and undefined-behaviour sanitizers, writes the seed corpora with MakeSeeds (fuzz/MakeSeeds.cpp)
# into a temporary directory, then runs each target for a bounded time on its corpus there, one
# target per core at once. Nothing of a run lands in the repository. Fails if any target crashes.
#
# Usage: fuzz/run.sh [seconds per target, default 30]
# FUZZ_BUILD_DIR chooses the build directory (default: build-fuzz in the repository); FUZZ_JOBS how
# many targets run at once (default: one per core).
set -euo pipefail

seconds=${1:-30}
parallel=${FUZZ_JOBS:-$(nproc)}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ && "$parallel" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: [FUZZ_JOBS=<targets at once>] $0 [seconds per target]" >&2
    exit 2
fi

# shellcheck source=SCRIPTDIR/../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
build=${FUZZ_BUILD_DIR:-$project_root/build-fuzz}

targets=()
for source in "$project_root"/fuzz/*Fuzz.cpp; do
    [ -e "$source" ] && targets+=("$(basename "$source" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $project_root/fuzz" >&2
    exit 1
fi

CC=clang CXX=clang++ cmake -S "$project_root" -B "$build" -G Ninja -DDONT_CRASH_FUZZ=ON \
    -DDONT_CRASH_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" MakeSeeds

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
"$build/fuzz/MakeSeeds" "$work"

# fuzz <target>: one target's bounded run on its corpus, its report in $work/<target>.log and its
# verdict in $work/<target>.ok when it found no crash.
fuzz() {
    local target=$1 name corpus
    name=${target%Fuzz}
    name=${name,,}
    corpus=$work/$name
    mkdir -p "$corpus"
    {
        if [ -z "$(ls -A "$corpus")" ]; then
            echo "note: MakeSeeds wrote no seeds for $name, starting from nothing"
        fi
        echo "== $target: ${seconds}s from $(find "$corpus" -type f | wc -l) seeds"
        # -close_fd_mask=3 silences what the code under test prints (libpng writes its warnings
        # to stderr); libFuzzer and the sanitizers keep reporting on a duplicate of stderr.
        if "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
            -close_fd_mask=3 -artifact_prefix="$artifacts/$target-" "$corpus"; then
            echo "== $target: no crash"
            touch "$work/$target.ok"
        else
            echo "== $target: FAILED; the input that failed is in $artifacts/"
        fi
    } >"$work/$target.log" 2>&1
}

# Each target runs on one core, so the targets run side by side, as many at once as there are
# cores (FUZZ_JOBS to choose); each one's report is printed whole, in order, once all have ended.
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || true
    done
    fuzz "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
    cat "$work/$target.log"
    [ -e "$work/$target.ok" ] || failed+=("$target")
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing failed: ${failed[*]}"
    exit 1
fi
echo "fuzzing passed: ${targets[*]}"
