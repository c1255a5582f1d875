#!/usr/bin/env bash
# Lays out the web benchmark's two pages in one folder (default build-web-bench/site), from the
# browser build in build-web/ (scripts/build-web.sh must have run):
#   ours/   the engine's page as built: index.html, dont-crash.js/.wasm/.data/.data.js
#   three/  the same scene with three.js: index.html, main.min.js (bench/web/three/main.js with
#           three.js, bundled and minified by esbuild), and content/ with the models as generated
#           and the skins turned from PCX into PNG by ImageMagick, since three.js reads no PCX
# three.js and esbuild come from the npm registry at the versions pinned in package-lock.json
# (npm ci, into build-web-bench/npm; again only when the lock file changes).
# Usage: bench/web/build.sh [site folder]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../../scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
cd "$project_root"
site=$(realpath -m "${1:-build-web-bench/site}")
npm_dir=$project_root/build-web-bench/npm

# The nodejs package brings npm with it where it comes from NodeSource; Debian's does not.
command -v npm >/dev/null 2>&1 || scripts/apt-install.sh npm
scripts/apt-install.sh imagemagick

page=(index.html dont-crash.js dont-crash.wasm dont-crash.data dont-crash.data.js)
for file in "${page[@]}"; do
    if [ ! -f "build-web/$file" ]; then
        echo "bench/web/build.sh: build-web/$file is missing; run scripts/build-web.sh first" >&2
        exit 1
    fi
done

mkdir -p "$npm_dir"
if ! cmp -s bench/web/package-lock.json "$npm_dir/package-lock.json" ||
    [ ! -d "$npm_dir/node_modules" ]; then
    echo "== three.js and esbuild from the npm registry (npm ci)"
    cp bench/web/package.json bench/web/package-lock.json "$npm_dir/"
    (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi

rm -rf "$site"
mkdir -p "$site/ours" "$site/three"
cp "${page[@]/#/build-web/}" "$site/ours/"

cp bench/web/three/index.html "$site/three/"
NODE_PATH=$npm_dir/node_modules "$npm_dir/node_modules/.bin/esbuild" bench/web/three/main.js \
    --bundle --minify --format=esm --log-level=warning --outfile="$site/three/main.min.js"
models=$site/three/content/models
mkdir -p "$models/level"
cp build-web/Content/models/level/0.obj build-web/Content/models/level/0.png "$models/level/"
for character in gunner parasite tank; do
    mkdir -p "$models/monsters/$character"
    cp "build-web/Content/models/monsters/$character/tris.md2" "$models/monsters/$character/"
    convert "build-web/Content/models/monsters/$character/skin.pcx" \
        "$models/monsters/$character/skin.png"
done
echo "bench/web/build.sh: the two pages are in $site"
