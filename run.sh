#!/usr/bin/env bash
# Installs what is missing, builds, and runs Veskaro for Excel.
#   ./run.sh                      search the bundled examples/ for a sample keyword
#   ./run.sh grep KEYWORDS TARGET...   the command-line search (see ./run.sh grep --help)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build

grep_bin="$root/build/cli/veskaro-grep"
if [ "${1:-}" = "grep" ]; then
  shift
  exec "$grep_bin" "$@"
fi
if [ $# -gt 0 ]; then
  echo "usage: ./run.sh [grep KEYWORDS TARGET...]" >&2
  exit 2
fi

keyword="total"
echo "Searching $root/examples for \"$keyword\" (cells, shapes and sheet names):" >&2
"$grep_bin" --sheet-names "$keyword" "$root/examples"
