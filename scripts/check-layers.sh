#!/usr/bin/env bash
# Fails when a source file includes a header of its own layer's equals or betters:
# layers stand one above the other, and each includes only the ones below it.
#   check-layers.sh [ROOT]      (ROOT defaults to the project's root)
# Every offending line is printed as FILE:LINE: LAYER includes LAYER.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# A higher number stands higher. Folders not named here are not checked.
declare -A rank=(
    [text]=0 [rules]=1 [automation]=2 [worker]=3 [version]=3 [intake]=4 [index]=4 [windows]=4 [team]=5 [cli]=6 [indexd]=6 [app]=6
    # Inside the engine: book <- containers <- package <- formats <- open <- facade.
    [automation/book]=0
    [automation/zip]=1 [automation/cfb]=1 [automation/xml]=1 [automation/viewer]=1
    [automation/package]=2
    [automation/ooxml]=3 [automation/xlsb]=3 [automation/xls]=3
    [automation/sniff]=4 [automation/open]=5
    [automation/probe]=6 [automation/excel]=6 [automation/stored]=6
)

violations=0
cd "$root"
folders=()
for top in text rules automation worker version intake index team cli indexd windows app; do
    if [[ -d "$top" ]]; then folders+=("$top"); fi
done
(( ${#folders[@]} > 0 )) || { echo "check-layers: no layer folders under $root" >&2; exit 1; }
ranks="$(for layer in "${!rank[@]}"; do echo "$layer=${rank[$layer]}"; done)"
# awk reads every source file and judges each quoted include by the two layers.
report="$(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0 |
    xargs -0 -r awk -v ranks="$ranks" '
        function layer(path,   parts, n) {
            n = split(path, parts, "/")
            if (parts[1] == "automation" && n >= 3) return "automation/" parts[2]
            return parts[1]
        }
        function top(l) { sub(/\/.*/, "", l); return l }
        BEGIN {
            n = split(ranks, lines, "\n")
            for (i = 1; i <= n; i++) { split(lines[i], kv, "="); rank[kv[1]] = kv[2] + 0 }
        }
        /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"/ {
            file = FILENAME; line = FNR
            header = $0; sub(/^[^"]*"/, "", header); sub(/".*$/, "", header)
            from = layer(file); to = layer(header)
            if (!(from in rank) || !(to in rank) || from == to) next
            if (top(from) != top(to)) { from = top(from); to = top(to); if (from == to) next }
            if (rank[to] < rank[from]) next
            printf "%s:%s: %s includes %s (%s)\n", file, line, from, to, header
        }')"

if [[ -n "$report" ]]; then
    echo "$report"
    echo "check-layers: $(wc -l <<< "$report") include(s) against the layers' order" >&2
    exit 1
fi
