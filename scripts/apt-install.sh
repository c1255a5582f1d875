#!/usr/bin/env bash
# Installs the Debian packages named that are not installed yet. Idempotent: when every package is
# there it does nothing, and apt's lists are only refreshed when something is missing. Runs apt-get
# through sudo unless it is already root. setup.sh, bench.sh and the other build and check scripts
# install what they need through this.
# Usage: scripts/apt-install.sh <package>...
set -euo pipefail

missing=()
for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || true
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -ne 0 ] || exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
