#!/usr/bin/env bash
# Configures and builds one tree: build.sh DIR [extra cmake arguments]
# CMake's warnings and errors and every compiler message stay on the screen; only
# CMake's progress chatter is left out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; shift
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo --log-level=WARNING "$@"
ninja --quiet -C "$root/$dir"
