#!/usr/bin/env bash
# Speed of veskaro-grep over the benchmark kit's legacy .xls subset, side by side
# with the kit's one-thread scan floor for the same files (raw bytes folded and
# scanned), after checking our hits against the planted truth:
#   scan 1 thr     zipscan -m scan -j 1 --ext xls over the .xls files
#   ours -j 1      veskaro-grep --sheet-names -j 1 over the same files
#   ours, empty    the same command on an empty folder: start-up and pauses
# and prints (ours - empty) / floor. The .xls files are hard-linked into a folder of
# their own under out/, so both read exactly them.
#
#   bench/run_xls_bench.sh [--runs N] [--corpus DIR] [--no-build]
#
# Exit status: 0; 3 when our hits differ from the planted truth; 4 when a run ended
# with a status other than 0 or 1 (a crash, a refused request).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(cd "$HERE/.." && pwd)"
KIT="$REPO/../shared/bench"
CORPUS="$REPO/out/bench-corpus"
RUNS=10; BUILD=()
while [ $# -gt 0 ]; do
    case "$1" in
        --corpus) CORPUS="$2"; shift 2 ;;
        --runs) RUNS="$2"; shift 2 ;;
        --no-build) BUILD=(--no-build); shift ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
OUT="$REPO/out/bench-xls"
step() { printf '\n== %s\n' "$*" >&2; }

# The .xlsx bench installs the packages, builds veskaro-grep and the kit's limit
# program, and the corpus with its .xls subset (which needs the spreadsheet program).
"$REPO/scripts/install-deps.sh" viewer
"$HERE/run_bench.sh" --runs 1 --corpus "$CORPUS" "${BUILD[@]}" > /dev/null
CORPUS="$(cd "$CORPUS" && pwd)"
GREP_BIN="${VESKARO_GREP:-$REPO/build-bench/cli/veskaro-grep}"
ZIPSCAN="$REPO/out/bench/limits/zipscan"
[ "$(find "$CORPUS" -name '*.xls' | wc -l)" -gt 0 ] || { echo "no .xls files in $CORPUS" >&2; exit 2; }

step "the .xls files alone in $OUT/files"
rm -rf "$OUT"; mkdir -p "$OUT/files" "$OUT/empty"
(cd "$CORPUS" && find . -name '*.xls' -exec cp -l --parents -t "$OUT/files/" {} +)
cp "$CORPUS/truth.tsv" "$CORPUS/truth_detail.tsv" "$CORPUS/query.txt" "$OUT/files/"

step "correctness: one run against the planted truth"
mapfile -t KW < "$CORPUS/query.txt"
status=0
VESKARO_GREP="$GREP_BIN" "$HERE/engine.sh" --ext xls "$OUT/files" "${KW[@]}" > "$OUT/hits.tsv" 2> "$OUT/hits.err"
python3 "$KIT/compare.py" "$CORPUS" "$OUT/hits.tsv" --ext xls --scope full -v >&2 || status=3

KEYWORDS="${KW[*]}"
q() { printf '%q ' "$@"; }
step "timing ($RUNS runs each after a warm-up, side by side)"
hyperfine --warmup 1 --runs "$RUNS" -N --ignore-failure --export-json "$OUT/times.json" \
    --command-name "scan 1 thr" "$(q "$ZIPSCAN" -m scan -b isal -j 1 --ext xls "$OUT/files" "${KW[@]}")" \
    --command-name "ours -j 1" "$(q "$GREP_BIN" -j 1 --sheet-names -- "$KEYWORDS" "$OUT/files")" \
    --command-name "ours, empty" "$(q "$GREP_BIN" -j 1 --sheet-names -- "$KEYWORDS" "$OUT/empty")" >&2
python3 "$HERE/check_status.py" "$OUT/times.json"

BYTES=$(find "$OUT/files" -name '*.xls' -printf '%s\n' | awk '{s+=$1} END {print s+0}')
python3 - "$OUT/times.json" "$BYTES" <<'PY' | tee "$OUT/table.md"
import json, sys
t = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
mb = int(sys.argv[2]) / 1e6
floor, ours, empty = (t[k]["median"] for k in ("scan 1 thr", "ours -j 1", "ours, empty"))
print(f"corpus: {mb:.1f} MB of .xls\n")
print("| run | median s (min-max) | cpu s |")
print("|---|---:|---:|")
for name, r in t.items():
    print(f"| {name} | {r['median']:.3f} ({r['min']:.3f}-{r['max']:.3f}) | {r['user'] + r['system']:.2f} |")
print(f"\n(ours - empty) / scan floor = ({ours:.3f} - {empty:.3f}) / {floor:.3f} = {(ours - empty) / floor:.2f}")
PY
exit "$status"
