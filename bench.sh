#!/usr/bin/env bash
# Builds a Release tree with the benchmarks (build-bench/), runs every benchmark with repetitions,
# and prints the comparison table: median time, throughput and ratio to ours per input and
# implementation, then the targets. Extra arguments go to both benchmark binaries (for example
# --benchmark_filter=PNG). BENCH_REPETITIONS and BENCH_MIN_TIME tune the run.
#
# ./bench.sh --smoke [build directory, default build-bench]: builds the benchmarks in that tree
# (the option is switched on in it) and runs each benchmark once on small inputs (the ctest entries
# bench_smoke_*), which checks that they compile and that their equality guards hold, and nothing
# about speed. .ci/run does this in the ./test tree.
#
# ./bench.sh --web [--smoke]: the browser build's page against the same scene drawn with three.js,
# both in one headless Chromium (bench/web/): builds the page (scripts/build-web.sh) and the
# three.js page (bench/web/build.sh), then bench/web/compare.py prints each page's first frame, CPU
# per frame, bytes, JS heap and memory, the ratios against their targets, and where the page's first
# second goes (JSON in build-web-bench/results.json). BENCH_WEB_RUNS runs of each page (default 5),
# alternating; BENCH_WEB_SECONDS of frames for the CPU figure (default 5). With --smoke, one run
# of each and a second of frames, which checks that both pages draw the same picture and nothing
# about speed; .ci/run does this after the browser tests.
#
# Installs what the engine needs (scripts/setup.sh) and the libraries the benchmarks compare
# against, which nothing else uses.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = --web ]; then
    scripts/build-web.sh
    # The two pages' pictures are compared by the content tool the browser build built beside its
    # content generator.
    # shellcheck source=scripts/lib.sh
    source scripts/lib.sh
    export DONT_CRASH_CONTENT_TOOL=$host_build/tools/contenttool
    bench/web/build.sh build-web-bench/site
    args=(--runs "${BENCH_WEB_RUNS:-5}" --seconds "${BENCH_WEB_SECONDS:-5}"
        --json build-web-bench/results.json)
    [ "${2:-}" = --smoke ] && args=(--smoke)
    exec python3 bench/web/compare.py "${args[@]}" build-web-bench/site
fi
peers=(libbenchmark-dev libtinyobjloader-dev libassimp-dev libspng-dev libstb-dev
    libsdl2-image-dev)
scripts/setup.sh
scripts/apt-install.sh "${peers[@]}"
targets=(bench_decoders bench_search bench_frame bench_startup_probe)

if [ "${1:-}" = --smoke ]; then
    build=${2:-build-bench}
    cmake -S . -B "$build" -G Ninja -DDONT_CRASH_BENCH=ON >/dev/null
    cmake --build "$build" --target "${targets[@]}"
    ctest --test-dir "$build" --output-on-failure -R '^bench_smoke_'
    exit
fi

build="build-bench"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDONT_CRASH_BENCH=ON >/dev/null
cmake --build "$build" --target "${targets[@]}"
results="$build/bench-results"
mkdir -p "$results"
args=(--benchmark_repetitions="${BENCH_REPETITIONS:-7}" --benchmark_min_time="${BENCH_MIN_TIME:-0.2}"
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
    --benchmark_out_format=json)
echo "Running the decoder benchmarks (log: $results/decoders.log)"
"$build/bench/bench_decoders" "${args[@]}" --benchmark_out="$results/decoders.json" "$@" \
    >"$results/decoders.log" 2>&1
echo "Running the path search benchmarks (log: $results/search.log)"
"$build/bench/bench_search" "${args[@]}" --benchmark_out="$results/search.json" "$@" \
    >"$results/search.log" 2>&1
echo "Running the frame and start-up benchmarks in a virtual display (log: $results/frame.log)"
tests/support/with-xvfb.sh "$build/bench_frame" "${args[@]}" --benchmark_out="$results/frame.json" \
    "$@" >"$results/frame.log" 2>&1
python3 bench/format_table.py "$results/decoders.json" "$results/search.json" "$results/frame.json" |
    tee "$results/table.txt"
