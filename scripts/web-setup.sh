#!/usr/bin/env bash
# Installs the Debian packages the browser build and its tests need, on top of what setup.sh
# installs for the host build (the content generator and the reference program are built for the
# host). Idempotent, see apt-install.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"

# emscripten brings Debian's clang/lld 14 and node-acorn; binaryen optimises the wasm at -O1 and
# above; dpkg-dev unpacks the source packages of zlib, libpng and GoogleTest; Chromium's headless
# shell draws the page with WebGL 2 on SwiftShader.
exec "$here/apt-install.sh" emscripten binaryen node-acorn dpkg-dev python3 \
    chromium-headless-shell
