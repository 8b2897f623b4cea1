#!/usr/bin/env bash
# Corpus, correctness and speed of veskaro-grep against the shared benchmark kit, in
# one go. Expects the kit beside the repository (../shared/bench) and leaves
# everything it makes under out/ (git-ignored):
#
#   bench/run_bench.sh [options]
#     --kit DIR        the benchmark kit (default: ../shared/bench beside the repo)
#     --corpus DIR     the corpus; built with the kit's make_corpus.sh when it has no
#                      truth (default: out/bench-corpus)
#     --small N --medium N --large N
#                      corpus size when it is built (the kit's defaults otherwise)
#     --runs N         timed runs per tool (default 10, after one warm-up)
#     --only REGEX     tools to time (default: the read, inflate and scan limits and ours)
#     --sets LIST      file sets (default xlsx: the engine reads no .xls yet)
#     --no-build       use $VESKARO_GREP or build-bench/ as it is
#
# Needs what the kit's setup.sh installs: python3-xlsxwriter (corpus), hyperfine
# (timing, CPU time), python3-openpyxl and python3-xlrd (the kit's runner looks for
# that interpreter), libdeflate-dev libisal-dev zlib1g-dev (the limit program);
# LibreOffice only for the .xls subset of the corpus.
# Exit status: 0, or 3 when our hits differ from the planted truth.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(cd "$HERE/.." && pwd)"
KIT="$REPO/../shared/bench"
CORPUS="$REPO/out/bench-corpus"
RUNS=10; ONLY='^(limit: (cat|scan|inflate).*|OUR ENGINE)$'; SETS=xlsx; BUILD=1
CORPUS_ARGS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --kit) KIT="$2"; shift 2 ;;
        --corpus) CORPUS="$2"; shift 2 ;;
        --small|--medium|--large) CORPUS_ARGS+=("$1" "$2"); shift 2 ;;
        --runs) RUNS="$2"; shift 2 ;;
        --only) ONLY="$2"; shift 2 ;;
        --sets) SETS="$2"; shift 2 ;;
        --no-build) BUILD=0; shift ;;
        -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
[ -x "$KIT/run.sh" ] || { echo "no benchmark kit at $KIT (--kit DIR)" >&2; exit 2; }
KIT="$(cd "$KIT" && pwd)"
OUT="$REPO/out/bench"
mkdir -p "$OUT"

step() { printf '\n== %s\n' "$*" >&2; }

if [ -z "${VESKARO_GREP:-}" ]; then
    export VESKARO_GREP="$REPO/build-bench/cli/veskaro-grep"
    if [ "$BUILD" = 1 ]; then
        step "building veskaro-grep (Release, build-bench/)"
        cmake -S "$REPO" -B "$REPO/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKARO_TESTS=OFF >/dev/null
        ninja -C "$REPO/build-bench" veskaro-grep >/dev/null
    fi
fi
[ -x "$VESKARO_GREP" ] || { echo "no veskaro-grep at $VESKARO_GREP" >&2; exit 2; }

if [ ! -f "$CORPUS/truth_detail.tsv" ]; then
    step "building the corpus in $CORPUS"
    if [ -e "$CORPUS" ] && [ -z "$(ls -A "$CORPUS")" ]; then rmdir "$CORPUS"; fi
    "$KIT/make_corpus.sh" "$CORPUS" "${CORPUS_ARGS[@]}" | tee "$OUT/corpus.log" >&2
fi
CORPUS="$(cd "$CORPUS" && pwd)"

# The kit may be read-only, and its runner builds the limit program and writes
# beside itself: it runs from a scratch copy.
step "preparing a scratch copy of the kit in $OUT/kit"
rm -rf "$OUT/kit"
cp -r "$KIT" "$OUT/kit"
chmod -R u+w "$OUT/kit"
rm -f "$OUT/kit/limits/zipscan"
make -s -C "$OUT/kit/limits"

step "correctness: one run against the planted truth"
mapfile -t KW < "$CORPUS/query.txt"
status=0
IFS=, read -ra SETLIST <<< "$SETS"
for set in "${SETLIST[@]}"; do
    case "$set" in xlsx) exts=xlsx,xlsm ;; xls) exts=xls ;; *) echo "unknown set $set" >&2; exit 2 ;; esac
    "$HERE/engine.sh" --ext "$exts" "$CORPUS" "${KW[@]}" > "$OUT/hits-$set.tsv" 2> "$OUT/hits-$set.err"
    printf '%s: ' "$set" >&2
    # -v lists every missing or extra sheet on stderr
    python3 "$KIT/compare.py" "$CORPUS" "$OUT/hits-$set.tsv" --ext "$exts" -v >&2 || status=3
done

step "timing ($RUNS runs each, warm cache; the machine may be shared: read the cpu column)"
"$OUT/kit/run.sh" "$CORPUS" --sets "$SETS" --runs "$RUNS" --only "$ONLY" \
    --engine "$HERE/engine.sh" --out "$OUT/run" 2> "$OUT/run.log" || status=$?
echo "(hyperfine output: $OUT/run.log, table: $OUT/run/results.md)" >&2
exit "$status"
