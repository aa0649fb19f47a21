#!/usr/bin/env bash
# Builds the libFuzzer targets in the clang build folder the sanitizer suite shares
# (scripts/clang-build.sh) and runs them within a fixed total of fuzzing time, each target
# an equal share, starting from the seeds in
# tests/fuzz/corpus/<target minus "fuzz_">. A crash fails the run and leaves its
# reproducer (crash-*) in the build folder. Targets run side by side, one per core (or
# `jobs`), so the wall time is the total divided by the cores while every target still
# gets its whole share.
#   scripts/run-fuzz.sh [build-dir] [total seconds] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-asan}"
TOTAL_SECONDS="${2:-360}"
JOBS="${3:-$(nproc)}"

source scripts/clang-build.sh
hv_configure_clang_build "$BUILD_DIR"
cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzz_all

fuzzers=()
for fuzzer in "$BUILD_DIR"/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done
[ ${#fuzzers[@]} -gt 0 ] || { echo "[fuzz] no targets built"; exit 1; }
SECONDS_PER_TARGET=$(( TOTAL_SECONDS / ${#fuzzers[@]} ))
[ "$SECONDS_PER_TARGET" -ge 1 ] || SECONDS_PER_TARGET=1

# One target: its log goes to a file and is printed whole once it ends, so the reports of
# targets running side by side do not interleave.
run_one() {
  local fuzzer="$1" name seeds corpus log
  name="$(basename "$fuzzer")"
  seeds="tests/fuzz/corpus/${name#fuzz_}"
  corpus="$BUILD_DIR/fuzz-corpus/$name"
  log="$BUILD_DIR/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$BUILD_DIR/fuzz-logs"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  local ok=0
  (cd "$BUILD_DIR" && "./tests/fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 "fuzz-corpus/$name") >"$log" 2>&1 || ok=1
  echo "== $name (${SECONDS_PER_TARGET}s)"
  tail -n 40 "$log"
  if [ $ok -ne 0 ]; then
    echo "[fuzz] $name found a failure (see the crash file in $BUILD_DIR)"
    return 1
  fi
}

status=0
running=0
for fuzzer in "${fuzzers[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$fuzzer" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
