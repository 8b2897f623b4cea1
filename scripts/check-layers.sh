#!/usr/bin/env bash
# Fails when a source file includes a header of its own layer's equals or betters:
# layers stand one above the other, and each includes only the ones below it.
#   check-layers.sh [ROOT]      (ROOT defaults to the project's root)
# Every offending line is printed as FILE:LINE: LAYER includes LAYER.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# A higher number stands higher. Folders not named here are not checked.
declare -A rank=(
    [text]=0 [rules]=1 [automation]=2 [worker]=3 [version]=3 [cli]=4 [windows]=4 [app]=5
    # Inside the engine: book <- containers <- package <- formats <- open <- facade.
    [automation/book]=0
    [automation/zip]=1 [automation/cfb]=1 [automation/xml]=1 [automation/viewer]=1
    [automation/package]=2
    [automation/ooxml]=3 [automation/xlsb]=3 [automation/xls]=3
    [automation/sniff]=4 [automation/open]=5
    [automation/probe]=6 [automation/excel]=6
)

# The layer a path belongs to: automation/<folder> inside the engine, else its top folder.
layer_of() {
    local path="$1" top="${1%%/*}"
    if [[ "$top" == automation && "$path" == automation/*/* ]]; then
        local rest="${path#automation/}"
        echo "automation/${rest%%/*}"
    else
        echo "$top"
    fi
}

violations=0
cd "$root"
folders=()
for top in text rules automation worker version cli windows app; do
    if [[ -d "$top" ]]; then folders+=("$top"); fi
done
(( ${#folders[@]} > 0 )) || { echo "check-layers: no layer folders under $root" >&2; exit 1; }
while IFS= read -r -d '' file; do
    from="$(layer_of "$file")"
    [[ -n "${rank[$from]:-}" ]] || continue
    while IFS=: read -r line header; do
        to="$(layer_of "$header")"
        [[ "$to" != "$from" && -n "${rank[$to]:-}" ]] || continue
        # The engine as a whole is one layer to the others; inside it the folders count.
        if [[ "$from" != automation* || "$to" != automation* ]]; then
            top_from="${from%%/*}" top_to="${to%%/*}"
            [[ "$top_from" != "$top_to" ]] || continue
            (( rank[$top_to] < rank[$top_from] )) && continue
        elif (( rank[$to] < rank[$from] )); then
            continue
        fi
        echo "$file:$line: $from includes $to ($header)"
        violations=$((violations + 1))
    done < <(grep -n -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
             sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
done < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0)

if (( violations > 0 )); then
    echo "check-layers: $violations include(s) against the layers' order" >&2
    exit 1
fi
