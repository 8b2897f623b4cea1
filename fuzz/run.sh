#!/usr/bin/env bash
# Runs every fuzzer of a build tree for SECONDS each, one a core at a time, seeded
# from fuzz/seeds and, where present, the shared corpus of real workbooks. A fuzzer
# started without seeds would spend its seconds finding the format's first bytes:
# that is a broken set-up, not a pass.
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
# A failure inside a $(...) ends the script too.
shopt -s inherit_errexit
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/$1"; seconds="$2"
corpus_dir="$root/../shared/corpus"
# Under ./test.sh the real workbooks must seed the fuzzers: without them the run is
# weaker than it looks.
if [ "${VESKARO_REQUIRE_ALL:-}" = 1 ] && [ ! -d "$corpus_dir" ]; then
  echo "fuzz/run.sh: no corpus at $corpus_dir to seed the fuzzers" >&2
  exit 1
fi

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

# Each seed folder is made first, so a failure to make it ends the script.
targets=()
add() {  # add TARGET SEED_DIR
  if [ -z "$(ls -A "$2")" ]; then
    echo "fuzz/run.sh: no seeds for $1 in $2" >&2
    exit 1
  fi
  targets+=("$1" "$2")
}
# Each fuzzer with its seed folder's name under fuzz/seeds and the corpus's file
# extensions that seed it too; fuzz_xls reads the .xls files' workbook streams.
fuzzers=(
  "fuzz_ooxml ooxml xlsx xlsm"
  "fuzz_ooxml_parts ooxml_parts"
  "fuzz_sheet_scanner sheet_scanner"
  "fuzz_cfb cfb xls"
  "fuzz_xls_objects xls_objects"
  "fuzz_xls xls"
  "fuzz_xlsb xlsb xlsb"
  "fuzz_xlsb_parts xlsb_parts"
  "fuzz_lower_case lower_case"
  "fuzz_number_format number_format"
  "fuzz_width_fold width_fold"
  "fuzz_stored_book stored_book"
  "fuzz_team_text team_text"
)
for row in "${fuzzers[@]}"; do
  read -r target name extensions <<<"$row"
  if [ "$target" = fuzz_xls ]; then
    dir="$(xls_seed_dir)"
  else
    # shellcheck disable=SC2086  # the extensions are words
    dir="$(seed_dir "$name" $extensions)"
  fi
  add "$target" "$dir"
done

# One fuzzer a core, each for its full SECONDS; the first failure is reported once
# every started one has ended.
parallel="${VESKARO_FUZZ_JOBS:-$(nproc)}"
failed=0
running=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run "${targets[i]}" "${targets[i + 1]}" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
