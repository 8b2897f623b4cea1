#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need; only
# what is missing, so a machine that has them all is left alone.
#   scripts/install-deps.sh           what the build and the tests need
#   scripts/install-deps.sh viewer    that, and the spreadsheet program that shows a
#                                     double-clicked hit (the tests never need it)
#   scripts/install-deps.sh desktop   that, and a window manager with the tools that
#                                     start the installed program from its menu entry
#                                     and look at it under Xvfb
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ clang libclang-rt-14-dev lld ccache
  libicu-dev libzip-dev zlib1g-dev libdeflate-dev libexpat1-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev liblz4-dev libpq-dev python3-xlsxwriter
  postgresql-15 postgresql-client-15  # a throwaway server for the team index's tests
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev fonts-ipafont-gothic
  xvfb xauth x11-utils imagemagick
  dpkg-dev lintian desktop-file-utils appstream groff-base
)
case "${1:-}" in
  viewer) packages+=(libreoffice-calc) ;;
  desktop) packages+=(libreoffice-calc openbox xdotool dex) ;;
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
