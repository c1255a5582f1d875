#!/usr/bin/env bash
# Installs the Debian packages the engine, its tests and its tools need. Idempotent: packages that
# are already there are left alone, and apt's lists are only refreshed when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libglfw3-dev libglm-dev libpng-dev zlib1g-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    python3-glad
    xvfb xauth xdotool x11-utils imagemagick libgl1-mesa-dri mesa-utils
    clang libclang-rt-14-dev
    libtinyobjloader-dev libassimp-dev libspng-dev libstb-dev libsdl2-image-dev
)

missing=()
for p in "${packages[@]}"; do
    [ -n "$p" ] || continue
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
