#!/usr/bin/env bash
# Runs every fuzzer of a build tree for SECONDS each, seeded from fuzz/seeds and,
# where present, the shared corpus of real workbooks.
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
# A failure inside a $(...) ends the script too.
shopt -s inherit_errexit
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/$1"; seconds="$2"
corpus_dir="$root/../shared/corpus"

seed_dir() {  # NAME EXTENSIONS...
  local name="$1"; shift
  local dir="$root/out/fuzz-$name"
  rm -rf "$dir"; mkdir -p "$dir"
  if [ -d "$corpus_dir" ]; then
    # Corpus files of one name in different folders are all kept (numbered copies).
    for ext in "$@"; do
      find "$corpus_dir" -name "*.$ext" -size -300k -exec cp --backup=numbered -t "$dir/" {} +
    done
  fi
  if [ -d "$root/fuzz/seeds/$name" ]; then cp -t "$dir/" "$root/fuzz/seeds/$name"/*; fi
  echo "$dir"
}

# The workbook streams of the corpus's .xls files, which fuzz_xls reads bare.
xls_seed_dir() {
  local dir="$root/out/fuzz-xls"
  rm -rf "$dir"; mkdir -p "$dir"
  if [ -d "$corpus_dir" ]; then
    find "$corpus_dir" -name '*.xls' -size -300k -print0 | xargs -0 "$build/fuzz/xls_seeds" "$dir" >/dev/null
  fi
  cp -t "$dir/" "$root/fuzz/seeds/xls"/*
  echo "$dir"
}

run() {  # TARGET SEED_DIR
  local bin="$build/fuzz/$1"
  [ -x "$bin" ] || { echo "fuzz/run.sh: no fuzzer at $bin" >&2; return 1; }
  echo "-- $1"
  local log="$root/out/fuzz-$1.log"
  # The whole report when the fuzzer fails; its final figures otherwise.
  if "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 "$2" >"$log" 2>&1; then
    tail -n 4 "$log"
  else
    cat "$log" >&2
    return 1
  fi
}

# A fuzzer started without seeds would spend its seconds finding the format's first
# bytes: that is a broken set-up, not a pass.
fuzz() {  # TARGET SEED_DIR
  if [ -z "$(ls -A "$2")" ]; then
    echo "fuzz/run.sh: no seeds for $1 in $2" >&2
    return 1
  fi
  run "$1" "$2"
}

# Each seed folder is made first, so a failure to make it ends the script.
dir="$(seed_dir ooxml xlsx xlsm)"; fuzz fuzz_ooxml "$dir"
dir="$(seed_dir ooxml_parts)"; fuzz fuzz_ooxml_parts "$dir"
dir="$(seed_dir sheet_scanner)"; fuzz fuzz_sheet_scanner "$dir"
dir="$(seed_dir cfb xls)"; fuzz fuzz_cfb "$dir"
dir="$(seed_dir xls_objects)"; fuzz fuzz_xls_objects "$dir"
dir="$(xls_seed_dir)"; fuzz fuzz_xls "$dir"
dir="$(seed_dir xlsb xlsb)"; fuzz fuzz_xlsb "$dir"
dir="$(seed_dir xlsb_parts)"; fuzz fuzz_xlsb_parts "$dir"
dir="$(seed_dir lower_case)"; fuzz fuzz_lower_case "$dir"
dir="$(seed_dir number_format)"; fuzz fuzz_number_format "$dir"
dir="$(seed_dir width_fold)"; fuzz fuzz_width_fold "$dir"
dir="$(seed_dir stored_book)"; fuzz fuzz_stored_book "$dir"
dir="$(seed_dir team_text)"; fuzz fuzz_team_text "$dir"
