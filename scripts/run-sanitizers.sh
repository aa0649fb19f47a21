#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# in the build folder the fuzz targets share) and runs it the way run-tests.sh runs the
# plain suite. Any report fails its test: undefined behaviour aborts, memory errors abort,
# and leaks are checked at exit, where only the third-party leaks in
# tests/sanitizer/lsan.supp are let through. The tests named in
# tests/sanitizer/no-leak-check.txt run with every check but the leak check (the file
# says why for each).
#   scripts/run-sanitizers.sh [build-dir] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-asan}"
JOBS="${2:-$(nproc)}"

source scripts/clang-build.sh
hv_configure_clang_build "$BUILD_DIR"
cmake --build "$BUILD_DIR" -j "$JOBS"

asan="check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# "<area>.<name>" per line; "#" starts a comment.
mapfile -t no_leak_check < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' tests/sanitizer/no-leak-check.txt | grep -v '^$' || true)
status=0
if ((${#no_leak_check[@]})); then
  regex="^($(IFS='|'; echo "${no_leak_check[*]//./\\.}"))\$"
  ASAN_OPTIONS="detect_leaks=1:$asan" HV_CTEST_ARGS="-E $regex" bash scripts/run-tests.sh "$BUILD_DIR" "$JOBS" || status=1
  ASAN_OPTIONS="detect_leaks=0:$asan" HV_CTEST_ARGS="-R $regex" bash scripts/run-tests.sh "$BUILD_DIR" "$JOBS" || status=1
else
  ASAN_OPTIONS="detect_leaks=1:$asan" bash scripts/run-tests.sh "$BUILD_DIR" "$JOBS" || status=1
fi
exit $status
