#!/usr/bin/env bash
# Builds the libFuzzer targets in the clang build folder the sanitizer suite shares
# (scripts/clang-build.sh) and runs them within a fixed total time, each target an equal
# share, starting from the seeds in
# tests/fuzz/corpus/<target minus "fuzz_">. A crash fails the run and leaves its
# reproducer (crash-*) in the build folder.
#   scripts/run-fuzz.sh [build-dir] [total seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-asan}"
TOTAL_SECONDS="${2:-360}"

source scripts/clang-build.sh
hv_configure_clang_build "$BUILD_DIR"
cmake --build "$BUILD_DIR" --target fuzz_all

fuzzers=()
for fuzzer in "$BUILD_DIR"/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done
[ ${#fuzzers[@]} -gt 0 ] || { echo "[fuzz] no targets built"; exit 1; }
SECONDS_PER_TARGET=$(( TOTAL_SECONDS / ${#fuzzers[@]} ))
[ "$SECONDS_PER_TARGET" -ge 1 ] || SECONDS_PER_TARGET=1

status=0
for fuzzer in "${fuzzers[@]}"; do
  [ -x "$fuzzer" ] || continue
  name="$(basename "$fuzzer")"
  seeds="tests/fuzz/corpus/${name#fuzz_}"
  corpus="$BUILD_DIR/fuzz-corpus/$name"
  mkdir -p "$corpus"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "== $name (${SECONDS_PER_TARGET}s)"
  if ! (cd "$BUILD_DIR" && "./tests/fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
        -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 "fuzz-corpus/$name" 2>&1 | tail -n 40); then
    echo "[fuzz] $name found a failure (see the crash file in $BUILD_DIR)"
    status=1
  fi
done
exit $status
