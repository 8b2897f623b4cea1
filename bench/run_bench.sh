#!/usr/bin/env bash
# Speed of veskaro-grep over the shared benchmark kit's corpus, in one go: installs
# what the bench needs, builds veskaro-grep in Release, builds the corpus unless it
# is there, checks our hits against the planted truth, then times side by side (warm
# cache, hyperfine medians):
#   inflate 1 thr  the kit's pure-inflate loop (libdeflate, every member, one thread)
#   scan 1 thr     the kit's floor: inflate + lower-case + memmem (ISA-L, one thread)
#   ours -j 1      veskaro-grep --sheet-names with one examiner
#   ours           veskaro-grep --sheet-names with one examiner per core (default)
#   before -j 1, before   the same with another build (--before BIN), in the same
#                  hyperfine run, to show what a change did to the speed
# and prints a table: time, CPU, MB/s of workbook, ratio to the inflate loop and to
# the scan floor, peak memory. Everything it makes goes under out/ (git-ignored).
#
#   bench/run_bench.sh [--runs N] [--corpus DIR] [--small N --medium N --large N] [--no-build]
#                      [--before OTHER_VESKARO_GREP]
#
# Exit status: 0; 3 when our hits differ from the planted truth; 4 when a run ended
# with a status other than 0 or 1 (a crash, a refused request).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(cd "$HERE/.." && pwd)"
KIT="$REPO/../shared/bench"
CORPUS="$REPO/out/bench-corpus"
RUNS=10; BUILD=1; CORPUS_ARGS=(); BEFORE=""
while [ $# -gt 0 ]; do
    case "$1" in
        --kit) KIT="$2"; shift 2 ;;
        --corpus) CORPUS="$2"; shift 2 ;;
        --small|--medium|--large) CORPUS_ARGS+=("$1" "$2"); shift 2 ;;
        --runs) RUNS="$2"; shift 2 ;;
        --no-build) BUILD=0; shift ;;
        --before) BEFORE="$2"; shift 2 ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
[ -x "$KIT/make_corpus.sh" ] || { echo "no benchmark kit at $KIT (--kit DIR)" >&2; exit 2; }
OUT="$REPO/out/bench"
mkdir -p "$OUT"
step() { printf '\n== %s\n' "$*" >&2; }

step "packages"
"$REPO/scripts/install-deps.sh"
need=(python3-xlsxwriter hyperfine libisal-dev libdeflate-dev zlib1g-dev time make gcc)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

GREP_BIN="${VESKARO_GREP:-$REPO/build-bench/cli/veskaro-grep}"
if [ "$BUILD" = 1 ] && [ -z "${VESKARO_GREP:-}" ]; then
    step "building veskaro-grep (Release, build-bench/)"
    cmake -S "$REPO" -B "$REPO/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKARO_TESTS=OFF \
        -DVESKARO_GUI=OFF --log-level=WARNING
    ninja --quiet -C "$REPO/build-bench" veskaro-grep
fi
[ -x "$GREP_BIN" ] || { echo "no veskaro-grep at $GREP_BIN" >&2; exit 2; }
export VESKARO_GREP="$GREP_BIN"

if [ ! -f "$CORPUS/truth_detail.tsv" ]; then
    step "building the corpus in $CORPUS"
    if [ -e "$CORPUS" ] && [ -z "$(ls -A "$CORPUS")" ]; then rmdir "$CORPUS"; fi
    "$KIT/make_corpus.sh" "$CORPUS" "${CORPUS_ARGS[@]}" | tee "$OUT/corpus.log" >&2
fi
CORPUS="$(cd "$CORPUS" && pwd)"

# The kit is read-only: its limit program is built from a copy.
step "building the kit's limit program in $OUT/limits"
rm -rf "$OUT/limits"
cp -r "$KIT/limits" "$OUT/limits"
chmod -R u+w "$OUT/limits"
make -s -C "$OUT/limits"
ZIPSCAN="$OUT/limits/zipscan"

step "correctness: one run against the planted truth"
mapfile -t KW < "$CORPUS/query.txt"
status=0
"$HERE/engine.sh" --ext xlsx,xlsm "$CORPUS" "${KW[@]}" > "$OUT/hits.tsv" 2> "$OUT/hits.err"
python3 "$KIT/compare.py" "$CORPUS" "$OUT/hits.tsv" --ext xlsx,xlsm --scope full -v >&2 || status=3

# veskaro-grep takes the keywords as one argument; the .xlsx set only, like the limits.
KEYWORDS="${KW[*]}"
q() { printf '%q ' "$@"; }
declare -A CMD
CMD["inflate 1 thr"]="$(q "$ZIPSCAN" -m inflate -b libdeflate -j 1 --ext xlsx,xlsm "$CORPUS")"
CMD["scan 1 thr"]="$(q "$ZIPSCAN" -m scan -b isal -j 1 --ext xlsx,xlsm "$CORPUS" "${KW[@]}")"
CMD["ours -j 1"]="$(q "$GREP_BIN" -j 1 --sheet-names -- "$KEYWORDS" "$CORPUS")"
CMD["ours"]="$(q "$GREP_BIN" --sheet-names -- "$KEYWORDS" "$CORPUS")"
ORDER=("inflate 1 thr" "scan 1 thr" "ours -j 1" "ours")
if [ -n "$BEFORE" ]; then
    [ -x "$BEFORE" ] || { echo "no veskaro-grep at $BEFORE (--before)" >&2; exit 2; }
    CMD["before -j 1"]="$(q "$BEFORE" -j 1 --sheet-names -- "$KEYWORDS" "$CORPUS")"
    CMD["before"]="$(q "$BEFORE" --sheet-names -- "$KEYWORDS" "$CORPUS")"
    ORDER=("inflate 1 thr" "scan 1 thr" "before -j 1" "ours -j 1" "before" "ours")
fi

step "timing ($RUNS runs each after a warm-up, side by side)"
args=()
for name in "${ORDER[@]}"; do args+=(--command-name "$name" "${CMD[$name]}"); done
# No shell between hyperfine and the programs: a shell's start would count in every figure.
# veskaro-grep exits 1 when it finds nothing, which is no failure here; any other
# status (a crash above all) is, and check_status.py says so after the timing.
hyperfine --warmup 1 --runs "$RUNS" -N --ignore-failure --export-json "$OUT/times.json" "${args[@]}" >&2
python3 "$HERE/check_status.py" "$OUT/times.json"

step "peak memory (one run each)"
: > "$OUT/rss.tsv"
# peak NAME COMMAND: the peak resident size in KiB; a run that ends with a status
# other than 0 or 1 ends the bench, with the program's own messages.
peak() {
    local name="$1" log="$OUT/rss-run.log" line
    line=$(/usr/bin/time -f 'peak %M %x' bash -c "$2 > /dev/null 2> $(q "$log")" 2>&1 | tail -n 1)
    read -r _ kb code <<< "$line"
    if [ "$code" != 0 ] && [ "$code" != 1 ]; then
        echo "bench: \"$name\" ended with status $code:" >&2
        cat "$log" >&2
        exit 4
    fi
    printf '%s\t%s\n' "$name" "$kb" >> "$OUT/rss.tsv"
}
for name in "${ORDER[@]}"; do peak "$name" "${CMD[$name]}"; done
LARGEST="$(find "$CORPUS" -name '*.xlsx' -printf '%s\t%p\n' | sort -n | tail -n 1 | cut -f2)"
peak "ours, largest workbook alone" "$(q "$GREP_BIN" --sheet-names -- "$KEYWORDS" "$LARGEST")"

BYTES=$(find "$CORPUS" -type f \( -name '*.xlsx' -o -name '*.xlsm' \) -printf '%s\n' | awk '{s+=$1} END {print s+0}')
python3 - "$OUT/times.json" "$OUT/rss.tsv" "$BYTES" <<'PY' | tee "$OUT/table.md"
import json, sys
times = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rss = dict(line.rstrip("\n").split("\t") for line in open(sys.argv[2]))
mb = int(sys.argv[3]) / 1e6
base, floor = times["inflate 1 thr"]["median"], times["scan 1 thr"]["median"]
print(f"corpus: {mb:.1f} MB of .xlsx/.xlsm\n")
print("| run | median s (min-max) | cpu s | MB/s | × inflate loop | × scan floor | peak MiB |")
print("|---|---:|---:|---:|---:|---:|---:|")
for name, r in times.items():
    cpu = r["user"] + r["system"]
    peak = int(rss.get(name, "0") or 0) / 1024
    print(f"| {name} | {r['median']:.3f} ({r['min']:.3f}-{r['max']:.3f}) | {cpu:.2f} | {mb / r['median']:.0f} "
          f"| {r['median'] / base:.2f} | {r['median'] / floor:.2f} | {peak:.0f} |")
largest = rss.get("ours, largest workbook alone")
if largest:
    print(f"\npeak memory of ours on the largest workbook alone: {int(largest) / 1024:.0f} MiB")
for jobs in ("-j 1", ""):
    before, ours = times.get(("before " + jobs).strip()), times.get(("ours " + jobs).strip())
    if before and ours:
        print(f"ours / before{' ' + jobs if jobs else ''}: {ours['median'] / before['median']:.3f} (median ratio)")
PY
echo "(hyperfine: $OUT/times.json; table: $OUT/table.md)" >&2
exit "$status"
