#!/usr/bin/env bash
# Installs what is missing, builds, and runs Veskaro for Excel.
#   ./run.sh                           search the bundled examples/ for a sample keyword,
#                                      then open the window (where a display exists)
#   ./run.sh grep KEYWORDS TARGET...   the command-line search (see ./run.sh grep --help)
#   ./run.sh window [TARGET...]        only the window
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh" run
# Only the programs: the tests, tools and benches are ./test.sh's (which turns them
# on again in the same tree and reuses the programs' objects).
"$root/scripts/build.sh" --debian --targets "veskaro veskaro-grep veskaro-indexd" build \
  -DVESKARO_TESTS=OFF -DVESKARO_BENCH=OFF -DVESKARO_TOOLS=OFF

grep_bin="$root/build/cli/veskaro-grep"
window_bin="$root/build/app/veskaro"
case "${1:-}" in
  grep) shift; exec "$grep_bin" "$@" ;;
  window) shift; exec "$window_bin" "$@" ;;
  "") ;;
  *) echo "usage: ./run.sh [grep KEYWORDS TARGET... | window [TARGET...]]" >&2; exit 2 ;;
esac

keyword="total"
echo "Searching $root/examples for \"$keyword\" (cells, shapes and sheet names):" >&2
status=0
"$grep_bin" --sheet-names "$keyword" "$root/examples" || status=$?
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the window with examples/ as the target." >&2
  exec "$window_bin" "$root/examples"
fi
exit "$status"
