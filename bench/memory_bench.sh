#!/usr/bin/env bash
# Peak memory of veskaro-grep on hostile and big workbooks, against the bound
# "peak RSS <= 256 MiB at -j 2; the repeated-FAT file within 5 s". Each case's files
# are written once into out/memory-cases/ (kept, and reused when there), then each
# case is searched once by `veskaro-grep -j 2 KEYWORD FILES...` under GNU time:
#   repeated FAT     a 2 GiB sparse .xls whose FAT sector list repeats one sector
#                    ~4M times through DIFAT sectors (damaged, yet its one stream can
#                    be read: a hit or an open error are both right)
#   long strings     three .xlsb, each 10,666 shared strings of 32,767 CJK characters
#   empty strings    7,999,999 empty shared strings and the keyword, as .xls and .xlsb
#   big .xls         10 sheets of 65,536 rows of text and numbers, turned into .xls by
#                    LibreOffice; beside it the .xlsx of the same content
# Every case plants the keyword once, last in its text, so a run that keeps memory
# down by dropping text shows as "not found".
# It prints a table (case, size, peak RSS, wall time, exit status, the keyword's
# outcome, the first line veskaro-grep wrote on standard error, the verdict) and
# keeps it in out/memory-bench/table.md; the runs' full output stays beside it.
#
#   bench/memory_bench.sh [--no-build] [--build-dir DIR] [--grep VESKARO_GREP] [--case NAME]...
#
# --build-dir (default build-bench, Release) is where veskaro-grep and the case
# writer are built (with --no-build: taken); --grep or $VESKARO_GREP measures another
# veskaro-grep; --case runs only the named cases (repeated-fat, long-strings,
# empty-strings-xls, empty-strings-xlsb, big-xls, big-xlsx).
# Exit status: 0; 3 when a keyword's outcome is not the expected one; 4 when a run
# broke its bound or ended with a status other than 0, 1 or 2 (2 only with a
# message that names what was not searched).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(cd "$HERE/.." && pwd)"
BUILD=1; BUILD_DIR="$REPO/build-bench"; GREP_BIN="${VESKARO_GREP:-}"; ONLY=()
while [ $# -gt 0 ]; do
    case "$1" in
        --no-build) BUILD=0; shift ;;
        --build-dir) BUILD_DIR="$(realpath -m "$2")"; shift 2 ;;
        --grep) GREP_BIN="$2"; shift 2 ;;
        --case) ONLY+=("$2"); shift 2 ;;
        -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
CASES="$REPO/out/memory-cases"
OUT="$REPO/out/memory-bench"
KEYWORD="plantedkeyword"
LIMIT_MIB=256
mkdir -p "$CASES" "$OUT"
step() { printf '\n== %s\n' "$*" >&2; }

step "packages"
# LibreOffice writes the big .xls; python3-xlsxwriter the .xlsx it starts from.
"$REPO/scripts/install-deps.sh" viewer
need=(python3-xlsxwriter time)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$BUILD" = 1 ]; then
    step "building veskaro-grep and the case writer (Release, $BUILD_DIR)"
    # The case writer reuses the tests' workbook writers, hence the tests are configured.
    cmake -S "$REPO" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKARO_TESTS=ON \
        -DVESKARO_GUI=OFF --log-level=WARNING
    ninja --quiet -C "$BUILD_DIR" veskaro-grep veskaro_memory_cases
fi
GREP_BIN="${GREP_BIN:-$BUILD_DIR/cli/veskaro-grep}"
WRITER="$BUILD_DIR/bench/veskaro_memory_cases"
[ -x "$GREP_BIN" ] || { echo "no veskaro-grep at $GREP_BIN" >&2; exit 2; }

# make_case FILE CASE: the case writer's FILE, unless it is there already.
make_case() {
    [ -f "$CASES/$1" ] && return 0
    [ -x "$WRITER" ] || { echo "no case writer at $WRITER (build without --no-build)" >&2; exit 2; }
    step "writing $1"
    "$WRITER" "$2" "$CASES/$1" "$KEYWORD"
}

# The big book: the .xlsx first, then LibreOffice's .xls of it, each under a
# temporary name until whole.
make_big_book() {
    if [ ! -f "$CASES/big.xlsx" ]; then
        step "writing big.xlsx"
        # Debian's python3, which has python3-xlsxwriter, whatever python3 is first on PATH.
        /usr/bin/python3 "$HERE/memory_big_book.py" "$CASES/big.partial.xlsx" "$KEYWORD"
        mv "$CASES/big.partial.xlsx" "$CASES/big.xlsx"
    fi
    [ -f "$CASES/big.xls" ] && return 0
    step "converting big.xlsx to .xls with LibreOffice (several minutes)"
    local work="$CASES/convert"
    rm -rf "$work"; mkdir -p "$work"
    # A profile of its own, so a LibreOffice already running elsewhere is not asked instead.
    soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to xls \
        --outdir "$work" "$CASES/big.xlsx" >&2
    [ -f "$work/big.xls" ] || { echo "LibreOffice wrote no $work/big.xls" >&2; exit 2; }
    mv "$work/big.xls" "$CASES/big.xls"
    rm -rf "$work"
}

# name | files under out/memory-cases | rows expected (0: the keyword must not be found;
# *: either, as a damaged file may be read or named as an open error, and a workbook
# past the decoded-text budget is searched in part and says so) | seconds allowed
CASE_TABLE=(
    "repeated-fat|repeated-fat.xls|*|5"
    "long-strings|long-strings/1.xlsb long-strings/2.xlsb long-strings/3.xlsb|*|"
    "empty-strings-xls|empty-strings.xls|1|"
    "empty-strings-xlsb|empty-strings.xlsb|1|"
    "big-xls|big.xls|1|"
    "big-xlsx|big.xlsx|1|"
)
wanted() {
    [ ${#ONLY[@]} -eq 0 ] && return 0
    local n; for n in "${ONLY[@]}"; do [ "$n" = "$1" ] && return 0; done
    return 1
}

step "the cases in $CASES"
for row in "${CASE_TABLE[@]}"; do
    name="${row%%|*}"
    wanted "$name" || continue
    case "$name" in
        repeated-fat) make_case repeated-fat.xls repeated-fat ;;
        long-strings)
            make_case long-strings.xlsb long-strings
            mkdir -p "$CASES/long-strings"
            for i in 1 2 3; do [ -f "$CASES/long-strings/$i.xlsb" ] || cp "$CASES/long-strings.xlsb" "$CASES/long-strings/$i.xlsb"; done ;;
        empty-strings-xls) make_case empty-strings.xls empty-strings-xls ;;
        empty-strings-xlsb) make_case empty-strings.xlsb empty-strings-xlsb ;;
        big-xls|big-xlsx) make_big_book ;;
    esac
done

step "runs: $GREP_BIN -j 2 $KEYWORD FILES..."
: > "$OUT/runs.tsv"
status=0
for row in "${CASE_TABLE[@]}"; do
    IFS='|' read -r name files expected seconds <<< "$row"
    wanted "$name" || continue
    read -r -a rel <<< "$files"
    paths=(); for f in "${rel[@]}"; do paths+=("$CASES/$f"); done
    bytes=$(stat -c %s "${paths[@]}" | awk '{s+=$1} END {printf "%d\n", s}')
    disk=$(du -c -k "${paths[@]}" | tail -n 1 | cut -f1)
    printf '%s: ' "$name" >&2
    rc=0
    /usr/bin/time -o "$OUT/$name.time" -f '%M %e' \
        "$GREP_BIN" -j 2 "$KEYWORD" "${paths[@]}" > "$OUT/$name.out" 2> "$OUT/$name.err" || rc=$?
    # Whatever veskaro-grep said stays on the screen; the table shows its first line.
    cat "$OUT/$name.err" >&2
    # GNU time's last line holds the figures; a line before it says a signal ended the run.
    read -r kib wall < <(tail -n 1 "$OUT/$name.time")
    rows=$(wc -l < "$OUT/$name.out")
    said=$(head -n 1 "$OUT/$name.err" | sed "s|$CASES/||g")
    broke=()
    # 2 with a line on stderr: a workbook was named as not searched in full, which
    # damaged cases are about; 2 in silence, or any other status, is a fault.
    if [ "$rc" = 2 ] && [ -s "$OUT/$name.err" ]; then :
    elif [ "$rc" != 0 ] && [ "$rc" != 1 ]; then broke+=("status $rc"); fi
    if [ "$kib" -gt $((LIMIT_MIB * 1024)) ]; then broke+=("over $LIMIT_MIB MiB"); fi
    if [ -n "$seconds" ] && awk -v w="$wall" -v s="$seconds" 'BEGIN {exit !(w > s)}'; then
        broke+=("over $seconds s")
    fi
    if [ ${#broke[@]} -gt 0 ]; then status=4; fi
    if [ "$expected" != "*" ] && [ "$rows" != "$expected" ]; then
        broke+=("keyword lost"); [ "$status" = 4 ] || status=3
    fi
    # "Either" still allows no silence: a workbook that gave no row is named on stderr.
    if [ "$expected" = "*" ]; then
        for p in "${paths[@]}"; do
            if ! grep -qF "$p" "$OUT/$name.out" && ! grep -qF "$p" "$OUT/$name.err"; then
                broke+=("$(basename "$p") lost in silence"); [ "$status" = 4 ] || status=3
            fi
        done
    fi
    verdict=ok
    if [ ${#broke[@]} -gt 0 ]; then verdict="$(IFS=,; echo "${broke[*]}" | sed 's/,/, /g')"; fi
    echo "$verdict" >&2
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "${#paths[@]}" "$bytes" "$disk" "$kib" "$wall" \
        "$rc" "$expected" "$rows" "$said" "$verdict" >> "$OUT/runs.tsv"
done

python3 - "$OUT/runs.tsv" "$LIMIT_MIB" <<'PY' | tee "$OUT/table.md"
import sys
limit = sys.argv[2]
print(f"veskaro-grep -j 2, bound: peak RSS <= {limit} MiB; repeated-fat within 5 s\n")
print("| case | files | size | peak RSS MiB | wall s | exit | keyword (expected) | stderr, first line | verdict |")
print("|---|---:|---:|---:|---:|---:|---|---|---|")
for line in open(sys.argv[1], encoding="utf-8"):
    name, files, size, disk, kib, wall, rc, expected, rows, said, verdict = line.rstrip("\n").split("\t")
    size_mb = int(size) / 1e6
    shown = f"{size_mb:,.1f} MB" if size_mb >= 1 else f"{int(size) / 1e3:,.0f} kB"
    if int(disk) * 1024 < int(size) // 2:
        shown += f" ({int(disk) / 1024:,.0f} MiB on disk)"
    found = lambda n: "either" if n == "*" else f"found {n}" if int(n) else "not found"
    said = said.replace("|", "\\|") or "-"
    print(f"| {name} | {files} | {shown} | {int(kib) / 1024:,.0f} | {float(wall):.2f} | {rc} "
          f"| {found(rows)} ({found(expected)}) | {said} | {verdict} |")
PY
echo "(runs: $OUT/runs.tsv; table: $OUT/table.md; each run's output: $OUT/NAME.out, .err, .time)" >&2
exit "$status"
