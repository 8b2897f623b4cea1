#!/usr/bin/env bash
# Pictures of the desktop windows for docs/: the main window after a search of
# examples/ in Japanese and in English, and the progress window during a search.
# Runs on a virtual display with the ordinary X11 platform, so fonts render as a
# user sees them.
#
#     scripts/screenshots.sh [BUILD_DIR]      (default build-qt)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/${1:-build-qt}"
shots="$build/tests/app/veskaro_window_shots"
display=:97

cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" veskaro_window_shots >/dev/null

work="$(mktemp -d)"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do
  [ -S "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
[ -S "/tmp/.X11-unix/X${display#:}" ] || { cat "$work/xvfb.log" >&2; exit 1; }

# One settings folder per language, as the program finds them at start.
shoot() {  # lang keywords main.png [progress.png book]
  local home="$work/lang$1"
  mkdir -p "$home/Pelvorin"
  printf '[General]\nlang=%s\n' "$1" >"$home/Pelvorin/sub.conf"
  shift
  DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$work" \
    "$shots" "$root/examples" "$@"
}

mkdir -p "$root/docs"
shoot 1 '合計' "$root/docs/main-window-ja.png" "$root/docs/progress-window.png" '請求書.xlsx'
shoot 2 'total' "$root/docs/main-window-en.png"
