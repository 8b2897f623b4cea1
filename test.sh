#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the
# Debian package (built, unpacked and checked as installed), then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, the search's
# threaded tests under ThreadSanitizer, then a short run of each fuzzer
# (VESKARO_FUZZ_SECONDS, default 30; 0 skips it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"

echo "== build and test"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the Debian package"
deb="$(scripts/package.sh build-package | tail -1)"
scripts/check-package.sh "$deb"

echo "== build and test with ASan + UBSan"
scripts/build.sh build-asan -DVESKARO_SANITIZE=ON -DVESKARO_BENCH=OFF
# The local index's script tests (label index) drive whole searches the plain build
# has checked; its code runs under the sanitizers in the unit tests and the team
# index's script tests.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE '^index$'

echo "== the search's threads under ThreadSanitizer"
scripts/build.sh build-tsan -DVESKARO_GUI=OFF -DVESKARO_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R '^(RunFlow|HitRules|OrderedRun|ProgressPercent|GrepCli)\.'

fuzz_seconds="${VESKARO_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== fuzz smoke (${fuzz_seconds}s per target)"
  CC=clang CXX=clang++ scripts/build.sh build-fuzz -DVESKARO_FUZZ=ON -DVESKARO_TESTS=OFF -DVESKARO_BENCH=OFF
  fuzz/run.sh build-fuzz "$fuzz_seconds"
fi
echo "test.sh: all passed"
