#!/usr/bin/env bash
# Installs the Debian packages the engine, its tests and its tools need (the benchmarks' peer
# libraries are bench.sh's business). Idempotent, see apt-install.sh.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config git
    libglfw3-dev libglm-dev libpng-dev zlib1g-dev
    googletest libgtest-dev libgmock-dev
    python3-glad
    xvfb xauth xdotool x11-utils imagemagick libgl1-mesa-dri mesa-utils
    clang libclang-rt-14-dev
)
exec "$(dirname "$0")/apt-install.sh" "${packages[@]}"
