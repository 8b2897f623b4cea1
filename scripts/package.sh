#!/usr/bin/env bash
# Builds the Debian package of the programs: package.sh [DIR] (default build).
# The tree is built with Debian's hardening flags (the tests' tree is built the
# same way, so ./test.sh packages the very programs it tested); its path is the
# last line printed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-build}"
"$root/scripts/install-deps.sh"
# A tree of its own holds only what is packaged; a tree already set up (./test.sh's)
# keeps its tests.
options=()
[ -f "$root/$dir/CMakeCache.txt" ] || options=(-DVESKARO_TESTS=OFF -DVESKARO_BENCH=OFF -DVESKARO_TOOLS=OFF)
"$root/scripts/build.sh" --debian "$dir" "${options[@]}"
rm -f "$root/$dir"/veskaro_*.deb
(cd "$root/$dir" && cpack -G DEB >/dev/null)
ls "$root/$dir"/veskaro_*.deb
