#!/usr/bin/env bash
# Builds every fuzz target (fuzz/XxxFuzz.cpp gives XxxFuzz) with clang, libFuzzer and the address
# and undefined-behaviour sanitizers, then runs each one for a bounded time, seeded from
# fuzz/corpus/xxx/. The committed corpora are only read: every run works on a temporary copy, so
# what the fuzzer finds never lands in the repository. Fails if any target crashes.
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
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

failed=()
for target in "${targets[@]}"; do
    name=${target%Fuzz}
    name=${name,,}
    corpus=$work/$name
    mkdir -p "$corpus"
    # Seeds: the corpus, and every input that ever crashed a decoder (kept as regression files).
    for seeds in "$root/fuzz/corpus/$name" "$root/tests/data/regressions/$name"; do
        if [ -d "$seeds" ]; then
            cp -R "$seeds/." "$corpus/"
        fi
    done
    if [ -z "$(ls -A "$corpus")" ]; then
        echo "note: no seeds in fuzz/corpus/$name/ or tests/data/regressions/$name/, starting from nothing"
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
