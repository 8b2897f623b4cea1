#!/usr/bin/env bash
# veskaro-grep behind the benchmark kit's engine contract:
#
#   engine.sh --ext EXTS ROOT KEYWORD...      (EXTS: comma-separated, e.g. xlsx,xlsm)
#
# prints one "relpath<TAB>sheet" line per reported sheet, relpath relative to ROOT
# with '/' separators. The kit's rule reports a sheet whose name holds a keyword,
# hence --sheet-names. veskaro-grep is taken from $VESKARO_GREP, else from the
# Release build in build-bench/ of this repository.
# Exit status: 0 (hits or none), 2 on bad usage, otherwise veskaro-grep's own.
set -euo pipefail

usage() { echo "usage: $0 --ext EXTS ROOT KEYWORD..." >&2; exit 2; }

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
GREP_BIN="${VESKARO_GREP:-$HERE/../build-bench/cli/veskaro-grep}"
[ -x "$GREP_BIN" ] || { echo "engine.sh: no veskaro-grep at $GREP_BIN (build it or set VESKARO_GREP)" >&2; exit 2; }

EXTS="xlsx,xlsm"
if [ "${1:-}" = "--ext" ]; then
    [ $# -ge 2 ] || usage
    EXTS="$2"; shift 2
fi
[ $# -ge 2 ] || usage
ROOT="$1"; shift
[ -d "$ROOT" ] || { echo "engine.sh: $ROOT is not a folder" >&2; exit 2; }

# veskaro-grep takes all keywords in one argument, split at blanks; a keyword that
# holds a blank has to travel as a quoted phrase.
KEYWORDS=""
for kw in "$@"; do
    case "$kw" in *" "*) kw="\"$kw\"" ;; esac
    KEYWORDS="${KEYWORDS:+$KEYWORDS }$kw"
done

# The folder column is absolute; an absolute ROOT without a trailing '/' is the
# prefix to cut. (veskaro-grep normalises lexically, like `cd` without -P.)
ABS_ROOT="$(cd "$ROOT" && pwd)"

# Bytes, not characters: Japanese names must pass through awk untouched.
export LC_ALL=C
set +e +o pipefail
"$GREP_BIN" --sheet-names -- "$KEYWORDS" "$ABS_ROOT" | awk -F '\t' -v root="$ABS_ROOT/" -v exts="$EXTS" '
BEGIN {
    n = split(tolower(exts), list, ",")
    for (i = 1; i <= n; i++) {
        e = list[i]; sub(/^\./, "", e)
        if (e != "") want[e] = 1
    }
}
NF >= 5 {
    book = $1; sheet = $2; folder = $5
    dot = match(book, /\.[^.]*$/)
    if (!dot || !(tolower(substr(book, dot + 1)) in want)) next
    if (substr(folder, 1, length(root)) == root) folder = substr(folder, length(root) + 1)
    else if (folder "/" == root) folder = ""
    else { print "engine.sh: folder outside ROOT: " folder > "/dev/stderr"; next }
    sub(/ $/, "", sheet)
    printf "%s%s\t%s\n", folder, book, sheet
}'
codes=("${PIPESTATUS[@]}")
[ "${codes[1]}" -eq 0 ] || exit "${codes[1]}"
# veskaro-grep exits 1 when nothing is found: for the contract an empty result is fine.
[ "${codes[0]}" -eq 1 ] && exit 0
exit "${codes[0]}"
