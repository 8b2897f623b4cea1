#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the plain tree, built with Debian's hardening flags: every test, the benches
#      and tools built;
#   2. the Debian package made from that same tree, unpacked and checked as installed;
#   3. a clang tree under AddressSanitizer and UndefinedBehaviorSanitizer, with the
#      fuzzers' coverage: every test again (but the local index's script tests), then
#      a short run of each fuzzer from it (VESKARO_FUZZ_SECONDS, default 30; 0 leaves
#      the fuzzers unrun);
#   4. the search's threaded tests under ThreadSanitizer, built alone.
# A test skipped for want of a tool, a package or ../shared/corpus fails the run.
# Ends with each stage's wall time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"
export VESKARO_REQUIRE_ALL=1

stages=()
stage_started=0
stage_name=""
stage() {  # stage NAME: ends the stage before, if any, and starts NAME
  local now
  now="$(date +%s)"
  if [ -n "$stage_name" ]; then stages+=("$stage_name|$((now - stage_started))"); fi
  stage_name="$1"; stage_started="$now"
  [ -z "$1" ] || echo "== $1"
}
table() {
  local row total=0
  printf '\n%-34s %9s\n' "stage" "wall"
  for row in "${stages[@]}"; do
    printf '%-34s %6d:%02d\n' "${row%|*}" $((${row#*|} / 60)) $((${row#*|} % 60))
    total=$((total + ${row#*|}))
  done
  printf '%-34s %6d:%02d\n' "all" $((total / 60)) $((total % 60))
}

stage "packages"
scripts/install-deps.sh
[ -d "$root/../shared/corpus" ] || { echo "test.sh: the shared corpus is not at $root/../shared/corpus" >&2; exit 1; }

stage "plain build"
scripts/build.sh --debian build -DVESKARO_TESTS=ON -DVESKARO_BENCH=ON -DVESKARO_TOOLS=ON
stage "plain tests"
scripts/run-tests.sh build

stage "Debian package"
deb="$(scripts/package.sh build | tail -1)"
scripts/check-package.sh "$deb"

# clang with -O1 -g1: the sanitizers' own advice, and the quickest tree to build that
# still names the lines of a report.
sanitizer_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")

stage "ASan+UBSan build (and fuzzers)"
CC=clang CXX=clang++ scripts/build.sh build-asan -DVESKARO_SANITIZE=ON -DVESKARO_FUZZ=ON \
  -DVESKARO_BENCH=OFF -DVESKARO_TOOLS=OFF "${sanitizer_flags[@]}"
stage "ASan+UBSan tests"
# The local index's script tests (label index) drive whole searches the plain tree
# has checked; its code runs under the sanitizers in the unit tests and the team
# index's script tests.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  scripts/run-tests.sh build-asan -LE '^index$'

fuzz_seconds="${VESKARO_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" -gt 0 ]; then
  stage "fuzzers (${fuzz_seconds}s each)"
  fuzz/run.sh build-asan "$fuzz_seconds"
fi

stage "TSan build"
tsan_tests='^(RunFlow|HitRules|OrderedRun|ProgressPercent|GrepCli)\.'
CC=clang CXX=clang++ scripts/build.sh --targets "worker_tests cli_tests veskaro-grep" build-tsan \
  -DVESKARO_GUI=OFF -DVESKARO_BENCH=OFF -DVESKARO_TOOLS=OFF "${sanitizer_flags[@]}" \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
stage "TSan tests"
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp" \
  scripts/run-tests.sh build-tsan -R "$tsan_tests"

stage ""
table
echo "test.sh: all passed"
