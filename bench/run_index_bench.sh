#!/usr/bin/env bash
# The local index against a read of every file, side by side in one hyperfine run
# per query, warm cache: a repeat search with nothing changed, the first search with
# an empty index, and a search after 1 % of the workbooks were rewritten. Prints a
# table and keeps it in out/index-bench/table.md, with the index's size beside the
# corpus's.
#   bench/run_index_bench.sh [--corpus DIR] [--runs N]
# Needs hyperfine (bench/run_bench.sh installs it) and a built veskaro-grep
# ($VESKARO_GREP, else build-bench/cli/veskaro-grep, else build/cli/veskaro-grep).
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS="$REPO/out/bench-corpus"
RUNS=10
while [ $# -gt 0 ]; do
    case "$1" in
        --corpus) CORPUS="$2"; shift 2 ;;
        --runs) RUNS="$2"; shift 2 ;;
        *) echo "usage: $0 [--corpus DIR] [--runs N]" >&2; exit 2 ;;
    esac
done
GREP="${VESKARO_GREP:-}"
for candidate in "$REPO/build-bench/cli/veskaro-grep" "$REPO/build/cli/veskaro-grep"; do
    [ -n "$GREP" ] || { [ -x "$candidate" ] && GREP="$candidate"; } || true
done
[ -x "$GREP" ] || { echo "no veskaro-grep (set VESKARO_GREP)" >&2; exit 2; }
[ -d "$CORPUS" ] || { echo "no corpus at $CORPUS (bench/run_bench.sh builds one)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 2; }
OUT="$REPO/out/index-bench"
mkdir -p "$OUT"
INDEX="$(mktemp -d)"
WORK="$(mktemp -d)"
trap 'rm -rf "$INDEX" "$WORK"' EXIT

queries=("quetzal 請求書" "q" "請求" "zzqqxxnowhere")
# hyperfine: exit status 1 (nothing found) is an answer, not a failure.
hf() { hyperfine -N -i --warmup 2 --runs "$RUNS" --export-markdown "$1" "${@:2}" >&2; }

echo "== building the index once" >&2
"$GREP" --index-dir "$INDEX/ix" --stats --sheet-names "${queries[0]}" "$CORPUS" > /dev/null

table="$OUT/table.md"
{
    echo "# Local index, $(date -u +%Y-%m-%d), corpus $CORPUS"
    echo
    printf 'corpus (.xlsx, .xls): %s MB; index: %s MB\n\n' \
        "$(find "$CORPUS" -name '*.xls*' -printf '%s\n' | awk '{s+=$1} END {printf "%.1f", s/1e6}')" \
        "$(du -b "$INDEX/ix" | awk '{printf "%.1f", $1/1e6}')"
} > "$table"

for q in "${queries[@]}"; do
    echo "== repeat search: $q" >&2
    hf "$WORK/q.md" -n "index" "$GREP --index-dir $INDEX/ix --sheet-names '$q' $CORPUS" \
        -n "no index" "$GREP --no-index --sheet-names '$q' $CORPUS"
    { echo "## repeat search, nothing changed: \`$q\`"; echo; cat "$WORK/q.md"; echo; } >> "$table"
done

echo "== first search with an empty index" >&2
hf "$WORK/first.md" --prepare "rm -rf $INDEX/first" \
    -n "empty index (to exit, index written)" "$GREP --index-dir $INDEX/first --sheet-names '${queries[0]}' $CORPUS" \
    -n "no index" "$GREP --no-index --sheet-names '${queries[0]}' $CORPUS"
{ echo "## first search, empty index"; echo; cat "$WORK/first.md"; echo; } >> "$table"
"$GREP" --index-dir "$INDEX/first2" --stats --sheet-names "${queries[0]}" "$CORPUS" 2>&1 >/dev/null |
    sed -n 's/^veskaro-grep: stats: first row/first search with an empty index: first row/p' >> "$table"

echo "== after 1 % of the workbooks were rewritten" >&2
COPY="$WORK/corpus"
cp -a "$CORPUS" "$COPY"
"$GREP" --index-dir "$INDEX/changed" --sheet-names "${queries[0]}" "$COPY" > /dev/null
mapfile -t books < <(find "$COPY" -name '*.xlsx' | sort)
step=100
# Rewriting keeps the bytes and gives a new identity, as a save by the user does.
list="$WORK/some.txt"
for ((i = 0; i < ${#books[@]}; i += step)); do echo "${books[$i]}"; done > "$list"
hf "$WORK/changed.md" --prepare "bash -c 'while IFS= read -r f; do cp -p \"\$f\" \"\$f.tmp\" && mv \"\$f.tmp\" \"\$f\"; done < $list'" \
    -n "index, 1 % rewritten" "$GREP --index-dir $INDEX/changed --sheet-names '${queries[0]}' $COPY" \
    -n "no index" "$GREP --no-index --sheet-names '${queries[0]}' $COPY"
{ echo "## after 1 % of the workbooks were rewritten ($(wc -l < "$list") of ${#books[@]})"; echo; cat "$WORK/changed.md"; echo; } >> "$table"
cat "$table"
