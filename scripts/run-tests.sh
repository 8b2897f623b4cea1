#!/usr/bin/env bash
# Runs a tree's tests: run-tests.sh DIR [ctest arguments]
# Under ./test.sh every tool, package and the shared corpus are installed first, so
# a test that was skipped or not run means a broken set-up: the run fails, naming
# each such test with what it said about the reason.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/$1"; shift
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

status=0
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@" 2>&1 | tee "$log" || status=$?

# CTest lists them after its summary: "  12 - Name (Skipped)" or "(Not Run)".
mapfile -t unrun < <(sed -nE 's/^[[:space:]]*[0-9]+ - (.+) \((Skipped|Not Run|Disabled)\)$/\1/p' "$log")
if [ ${#unrun[@]} -gt 0 ]; then
  echo "run-tests: ${#unrun[@]} test(s) did not run in $dir; nothing may be skipped:" >&2
  for name in "${unrun[@]}"; do
    echo "--- $name" >&2
    pattern="^$(printf '%s' "$name" | sed -E 's/[][\\.^$*+?(){}|/]/\\&/g')\$"
    # What the test said, which names what it missed: -V prefixes each of its
    # lines with the test's number.
    ctest --test-dir "$dir" -R "$pattern" -V 2>&1 |
      sed -nE '/^[0-9]+: (Test command|Working Directory|Environment variables|Test timeout)/d; s/^[0-9]+: //p' |
      tail -n 12 >&2 || true
  done
  exit 1
fi
exit "$status"
