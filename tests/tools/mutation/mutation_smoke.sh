#!/usr/bin/env bash
# mutation_smoke.sh MUTATION_RUN CORPUS: ten mutants of each format from a few
# originals; the run must end well and account for every mutant in its tables.
set -euo pipefail
run="$1"; corpus="$2"
# The corpus lives beside the project, not in it: a clone elsewhere has none.
if [[ ! -d "$corpus" ]]; then
  # Under ./test.sh the corpus must be there: a skip would hide a broken set-up.
  if [[ "${VESKARO_REQUIRE_ALL:-}" == 1 ]]; then
    echo "FAILED: no corpus at $corpus (nothing may be skipped under ./test.sh)" >&2
    exit 1
  fi
  echo "skipped: no corpus at $corpus" >&2
  exit 77
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$run" --corpus "$corpus" --out "$out" --xls 10 --xlsb 10 --only calamine > "$out/summary.txt"
cat "$out/summary.txt"
rows="$(($(wc -l < "$out/mutants.tsv") - 1))"
[[ "$rows" -eq 20 ]] || { echo "expected 20 mutants in mutants.tsv, got $rows" >&2; exit 1; }
grep -q '^xls' "$out/summary.txt" && grep -q '^xlsb' "$out/summary.txt"
