#!/usr/bin/env bash
# Runs apt-get with a private configuration that knows only Debian's source index, for building
# libraries from Debian's source packages (the Windows and browser builds): its sources, lists and
# package cache live in the folder given, and the system's apt state is left as it was. The deb-src
# entry copies the archive address and key of the system's own bookworm entry.
# Usage: scripts/apt-source.sh <folder> <apt-get arguments...>
#   e.g. scripts/apt-source.sh "$cache/apt" -qq update
#        (cd downloads && scripts/apt-source.sh "$cache/apt" -qq source --download-only zlib)
set -euo pipefail
apt_dir=$1
shift
system_sources=/etc/apt/sources.list.d/debian.sources

mkdir -p "$apt_dir/sources.d" "$apt_dir/lists/partial" "$apt_dir/cache"
read -r archive_uri archive_key < <(awk '
    BEGIN { RS = ""; FS = "\n" }
    {
        types = ""; uris = ""; suites = ""; key = ""
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^Types:/) types = $i
            if ($i ~ /^URIs:/) uris = $i
            if ($i ~ /^Suites:/) suites = $i
            if ($i ~ /^Signed-By:/) key = $i
        }
        if (types ~ /[ \t]deb([ \t]|$)/ && suites ~ /[ \t]bookworm([ \t]|$)/) {
            sub(/^URIs:[ \t]*/, "", uris); split(uris, uri, /[ \t]+/)
            sub(/^Signed-By:[ \t]*/, "", key)
            print uri[1], key
            exit
        }
    }' "$system_sources") || true
if [ -z "${archive_uri:-}" ] || [ -z "${archive_key:-}" ]; then
    echo "apt-source: no bookworm deb entry with URIs and Signed-By in $system_sources" >&2
    exit 1
fi
cat >"$apt_dir/sources.d/debian-src.sources" <<EOF
Types: deb-src
URIs: $archive_uri
Suites: bookworm
Components: main
Signed-By: $archive_key
EOF

options=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$apt_dir/sources.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
if [ "$(id -u)" -eq 0 ]; then
    # apt would hand the downloads to its sandbox user, who cannot write into a home folder; the
    # files are checked against the signed index either way.
    options+=(-o APT::Sandbox::User=root)
fi
exec apt-get "${options[@]}" "$@"
