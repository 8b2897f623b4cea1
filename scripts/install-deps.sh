#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need; only
# what is missing, so a machine that has them all is left alone.
#   scripts/install-deps.sh           what the build and the tests need
#   scripts/install-deps.sh run       what the programs' build needs, and the
#                                     spreadsheet program that shows a double-clicked
#                                     hit (./run.sh: no test tools)
#   scripts/install-deps.sh viewer    the build's and the tests' packages, and the
#                                     spreadsheet program (the tests never need it)
#   scripts/install-deps.sh desktop   that, and a window manager with the tools that
#                                     start the installed program from its menu entry
#                                     and look at it under Xvfb
set -euo pipefail

# The programs: compiler, libraries, Qt and what the window's texts need.
build=(
  cmake ninja-build pkg-config g++ lld ccache dpkg-dev
  libicu-dev libzip-dev zlib1g-dev libdeflate-dev libexpat1-dev libxlsxwriter-dev
  libsqlite3-dev liblz4-dev libpq-dev
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev fonts-ipafont-gothic
)
# The tests, the sanitizer and fuzzing trees, the benches and the package's checks.
tests=(
  clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev python3-xlsxwriter
  postgresql-15 postgresql-client-15  # a throwaway server for the team index's tests
  xvfb xauth x11-utils imagemagick
  lintian desktop-file-utils appstream groff-base
)
case "${1:-}" in
  "") packages=("${build[@]}" "${tests[@]}") ;;
  run) packages=("${build[@]}" libreoffice-calc) ;;
  viewer) packages=("${build[@]}" "${tests[@]}" libreoffice-calc) ;;
  desktop) packages=("${build[@]}" "${tests[@]}" libreoffice-calc openbox xdotool dex) ;;
  *) echo "usage: install-deps.sh [run | viewer | desktop]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
