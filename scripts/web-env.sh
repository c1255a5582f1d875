# shellcheck shell=bash
# Sourced by the browser build's scripts: what Emscripten's tools need in the environment.
# Debian's node-acorn installs where node does not look by itself, and emcc's JavaScript passes
# need it.
acorn=$(dpkg-query -L node-acorn | awk '/\/acorn\/package\.json$/ && !found { print; found = 1 }')
NODE_PATH=$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}
export NODE_PATH
# Node 18 and later have fetch(), and Emscripten 3.1.6's loader then fetches the .wasm file by
# path, which fails outside a browser; without it the loader reads the file.
# shellcheck disable=SC2034 # used by the scripts that source this one
web_node=(node --no-experimental-fetch)
