#!/usr/bin/env bash
# Builds the Debian package of the two programs: package.sh [DIR] (default
# build-package). The package is built with Debian's hardening flags and without
# the tests; its path is the last line printed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-build-package}"
"$root/scripts/install-deps.sh"

# All of Debian's hardening, immediate binding included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DVESKARO_TESTS=OFF -DVESKARO_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
rm -f "$root/$dir"/veskaro_*.deb
(cd "$root/$dir" && cpack -G DEB >/dev/null)
ls "$root/$dir"/veskaro_*.deb
