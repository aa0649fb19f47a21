#!/usr/bin/env bash
# Builds the libFuzzer targets in the clang build folder the sanitizer suite shares
# (scripts/clang-build.sh) and runs them within a fixed total of fuzzing time, each target
# an equal share, starting from the seeds in
# tests/fuzz/corpus/<target minus "fuzz_">. A crash fails the run and leaves its
# reproducer (crash-*, leak-*, timeout-*, oom-*) in the build folder. Targets run side by
# side, one per core (or `jobs`), so the wall time is the total divided by the cores while
# every target still gets its whole share.
#   scripts/run-fuzz.sh [build-dir] [total seconds] [jobs]
# Each target's log is kept in <build-dir>/fuzz-logs; the run ends with a summary line
# naming every target that failed.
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
  [ -x "$fuzzer" ] && fuzzers+=("$(basename "$fuzzer")")
done
[ ${#fuzzers[@]} -gt 0 ] || { echo "[fuzz] no targets built"; exit 1; }
SECONDS_PER_TARGET=$(( TOTAL_SECONDS / ${#fuzzers[@]} ))
[ "$SECONDS_PER_TARGET" -ge 1 ] || SECONDS_PER_TARGET=1
LOGS="$BUILD_DIR/fuzz-logs"
mkdir -p "$LOGS"
rm -f "$LOGS"/*.status

# One target. Its exit status goes to a file of its own: the statuses are read once all
# targets have ended, so none can be lost between jobs ending at the same moment.
run_one() {
  local name="$1" seeds corpus rc=0
  seeds="tests/fuzz/corpus/${name#fuzz_}"
  corpus="$BUILD_DIR/fuzz-corpus/$name"
  mkdir -p "$corpus"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  (cd "$BUILD_DIR" && "./tests/fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 "fuzz-corpus/$name") \
    >"$LOGS/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$LOGS/$name.status"
}
export -f run_one
export BUILD_DIR SECONDS_PER_TARGET LOGS

printf '%s\n' "${fuzzers[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$1"' _ {} || true

# Reports in a fixed order, each printed whole, the failed ones last (their reports are
# what a reader of the end of the output needs), then the summary.
failed=()
for name in "${fuzzers[@]}"; do
  rc="$(cat "$LOGS/$name.status" 2>/dev/null || echo missing)"
  if [ "$rc" != 0 ]; then
    failed+=("$name")
    continue
  fi
  echo "== $name (${SECONDS_PER_TARGET}s)"
  tail -n 40 "$LOGS/$name.log" 2>/dev/null || echo "(no log)"
done
for name in "${failed[@]}"; do
  rc="$(cat "$LOGS/$name.status" 2>/dev/null || echo missing)"
  echo "== $name (${SECONDS_PER_TARGET}s)"
  grep -v '^#[0-9]' "$LOGS/$name.log" 2>/dev/null | tail -n 80 || echo "(no log)"
  echo "[fuzz] $name found a failure (exit $rc; the reproducer is in $BUILD_DIR, the log in $LOGS/$name.log)"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "[fuzz] failed: ${failed[*]}"
  exit 1
fi
echo "[fuzz] all ${#fuzzers[@]} targets ran ${SECONDS_PER_TARGET}s each without a failure"
