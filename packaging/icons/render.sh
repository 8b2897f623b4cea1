#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from its SVG; run it after editing the
# SVG and commit what it writes (the build only copies them, so it needs no renderer).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if ! command -v rsvg-convert >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends librsvg2-bin >/dev/null
fi
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" "$here/org.veskaro.Veskaro.svg" -o "$here/org.veskaro.Veskaro-$size.png"
done
