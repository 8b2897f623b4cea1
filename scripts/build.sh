#!/usr/bin/env bash
# Configures and builds one tree:
#   build.sh [--debian] [--targets "T1 T2 ..."] DIR [extra cmake arguments]
#   --debian    Debian's hardening flags, as the package is built with
#   --targets   only those targets (and what they need), not the whole tree
# CMake's warnings and errors and every compiler message stay on the screen; only
# CMake's progress chatter is left out. Objects go through ccache where it is
# installed, keyed by paths relative to the checkout, so a clone in another folder
# reuses them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

debian=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --debian) debian=1; shift ;;
    --targets) read -ra targets <<<"$2"; shift 2 ;;
    *) break ;;
  esac
done
dir="$1"; shift

args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root"
  # The build folder's own path would otherwise be part of every key.
  export CCACHE_NOHASHDIR=1
  # Five trees of objects with debug information.
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
fi
if [ "$debian" = 1 ]; then
  # All of Debian's hardening, immediate binding included. The file prefix map is
  # left out: it names the checkout's folder, which would keep a clone elsewhere
  # from reusing the compiler cache, and ccache makes the paths relative anyway.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  strip_map() { sed -E 's/(^| )-ffile-prefix-map=[^ ]*//g'; }
  cflags="$(dpkg-buildflags --get CFLAGS | strip_map) $(dpkg-buildflags --get CPPFLAGS)"
  cxxflags="$(dpkg-buildflags --get CXXFLAGS | strip_map) $(dpkg-buildflags --get CPPFLAGS)"
  ldflags="$(dpkg-buildflags --get LDFLAGS)"
  args+=(-DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags")
fi

cmake -S "$root" -B "$root/$dir" -G Ninja --log-level=WARNING "${args[@]}" "$@"
ninja --quiet -C "$root/$dir" "${targets[@]}"
