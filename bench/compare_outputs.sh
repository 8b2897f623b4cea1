#!/usr/bin/env bash
# Runs two veskaro-grep builds over the same folders with every option set, with one
# examiner and with the default, and compares what they print: rows (standard
# output), error lines (standard error) and, with --trace, the trace lines, byte for
# byte except the thread ids. A change that should not change what the program
# says is checked with it against the build before the change.
#
#   bench/compare_outputs.sh OLD_GREP NEW_GREP DIR...
#
# Keyword sets come from VESKARO_COMPARE_KEYWORDS (one set a line), else a built-in
# list that hits cells, shapes, notes, sheet names and file names of the shared
# corpus. Exit status: 0 when every run agrees, 1 when one differs (the first
# difference is shown), 2 on bad usage.
set -euo pipefail
[ $# -ge 3 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
old="$1"; new="$2"; shift 2
for bin in "$old" "$new"; do [ -x "$bin" ] || { echo "compare_outputs: no program at $bin" >&2; exit 2; }; done

if [ -n "${VESKARO_COMPARE_KEYWORDS:-}" ]; then
    mapfile -t keyword_sets <<< "$VESKARO_COMPARE_KEYWORDS"
else
    keyword_sets=("total" "sheet 1" "a" "date name" "comment" "text box" "請求" "xls" '"hello world"')
fi
option_sets=("" "--sheet-names" "--file-names" "--sheet-names --file-names"
             "--no-text --sheet-names" "--no-text --file-names")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
runs=0; differ=0

# run BIN OUT_PREFIX ARGS...: the program's status, output and error lines, thread
# ids made alike.
run() {
    local bin="$1" out="$2"; shift 2
    local status=0
    "$bin" "$@" > "$out.out" 2> "$out.raw" || status=$?
    sed -E 's/^\[ThreadID:[0-9]+/[ThreadID:N/' "$out.raw" > "$out.err"
    echo "$status" > "$out.status"
}

for keywords in "${keyword_sets[@]}"; do
    for options in "${option_sets[@]}"; do
        for jobs in "-j 1" ""; do
            for trace in "" "--trace"; do
                # shellcheck disable=SC2206  # the option sets are words on purpose
                args=($options $jobs $trace -- "$keywords" "$@")
                run "$old" "$work/old" "${args[@]}"
                run "$new" "$work/new" "${args[@]}"
                runs=$((runs + 1))
                same=1
                for part in status out err; do
                    if ! cmp -s "$work/old.$part" "$work/new.$part"; then
                        same=0
                        echo "compare_outputs: differs ($part): ${args[*]}" >&2
                        diff "$work/old.$part" "$work/new.$part" | head -n 10 >&2 || true
                    fi
                done
                [ "$same" = 1 ] || differ=$((differ + 1))
            done
        done
    done
done
echo "compare_outputs: $runs runs, $((runs - differ)) agree, $differ differ"
[ "$differ" -eq 0 ]
