#!/usr/bin/env bash
# Builds the Debian package build-deb/dont-crash_<version>_amd64.deb (cmake/DebianPackage.cmake):
# the program and its Content in /usr/lib/dont-crash, a link in /usr/games, the menu entry, the
# icon, the metainfo, the manual page and the documents. scripts/test-deb.sh proves it.
#   1. Installs what the build needs with apt-get (idempotent).
#   2. Configures build-deb/ in the package's layout, with Debian's own compiler and linker flags
#      (dpkg-buildflags, every hardening feature on), and builds the program and its content.
#   3. Packs the .deb with CPack; dpkg-shlibdeps works out its dependencies.
# The package's files carry the date of packaging/changelog's newest entry, so that two builds of
# one tree give the same package.
set -euo pipefail

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
build=$project_root/build-deb

# --- 1. Packages ---------------------------------------------------------------------------------
"$project_root/scripts/setup.sh"
# dpkg-dev: dpkg-buildflags, dpkg-parsechangelog and dpkg-shlibdeps; file: CPack finds the
# programs to hand dpkg-shlibdeps with it.
"$project_root/scripts/apt-install.sh" dpkg-dev file

# --- 2. The build --------------------------------------------------------------------------------
cd "$project_root" # dpkg-buildflags maps this folder to "." in the debugging information
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Build type None: the flags are Debian's alone, as Debian's own CMake packages are built.
cmake -S "$project_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DDONT_CRASH_DEB=ON -DDONT_CRASH_TESTS=OFF -DDONT_CRASH_BENCH=OFF \
    -DDONT_CRASH_WERROR="$(ci_werror)" "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cxxflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$build" -j 2

# --- 3. The package ------------------------------------------------------------------------------
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$project_root/packaging/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
package=$(cpack_package "$build")
echo "build-deb: $package ($(du -k "$package" | cut -f1) KiB)"
