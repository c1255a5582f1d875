#!/usr/bin/env bash
# Installs the Debian packages the browser build and its tests need, on top of what setup.sh
# installs for the host build (the content generator and the reference program are built for the
# host). Idempotent: packages that are already there are left alone, and apt's lists are only
# refreshed when something is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"

# emscripten brings Debian's clang/lld 14 and node-acorn; binaryen optimises the wasm at -O1 and
# above; dpkg-dev unpacks the source packages of zlib, libpng and GoogleTest; Chromium's headless
# shell draws the page with WebGL 2 on SwiftShader.
packages=(emscripten binaryen node-acorn dpkg-dev python3 chromium-headless-shell)

missing=()
for p in "${packages[@]}"; do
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
