#!/usr/bin/env bash
# Builds every fuzz target (fuzz/XxxFuzz.cpp gives XxxFuzz) with clang, libFuzzer and the address
# and undefined-behaviour sanitizers, writes the seed corpora with MakeSeeds (fuzz/MakeSeeds.cpp)
# into a temporary directory, then runs each target for a bounded time on its corpus there. Nothing
# of a run lands in the repository. Fails if any target crashes.
#
# Usage: fuzz/run.sh [seconds per target, default 30]
# FUZZ_BUILD_DIR chooses the build directory (default: build-fuzz in the repository).
set -euo pipefail

seconds=${1:-30}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [seconds per target]" >&2
    exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

targets=()
for source in "$root"/fuzz/*Fuzz.cpp; do
    [ -e "$source" ] && targets+=("$(basename "$source" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $root/fuzz" >&2
    exit 1
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DDONT_CRASH_FUZZ=ON \
    -DDONT_CRASH_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" MakeSeeds

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
"$build/fuzz/MakeSeeds" "$work"

failed=()
for target in "${targets[@]}"; do
    name=${target%Fuzz}
    name=${name,,}
    corpus=$work/$name
    mkdir -p "$corpus"
    if [ -z "$(ls -A "$corpus")" ]; then
        echo "note: MakeSeeds wrote no seeds for $name, starting from nothing"
    fi
    echo "== $target: ${seconds}s from $(find "$corpus" -type f | wc -l) seeds"
    # -close_fd_mask=3 silences what the code under test prints (libpng writes its warnings to
    # stderr); libFuzzer and the sanitizers keep reporting on a duplicate of stderr.
    if "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 \
        -artifact_prefix="$artifacts/$target-" "$corpus"; then
        echo "== $target: no crash"
    else
        echo "== $target: FAILED; the input that failed is in $artifacts/"
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing failed: ${failed[*]}"
    exit 1
fi
echo "fuzzing passed: ${targets[*]}"
