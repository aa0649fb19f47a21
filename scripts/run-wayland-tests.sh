#!/usr/bin/env bash
# Runs a few window tests on Wayland, in a headless weston of their own: the frameless
# window's resize band and title-bar double click, dialogs opened inside their window and
# centred there, and what screen readers are told. The rest of the suite runs offscreen
# (scripts/run-tests.sh); these check that the window code holds on the other display
# protocol too. Headless weston has no keyboard, so tests that need an active window stay
# offscreen.
#   scripts/run-wayland-tests.sh [build-dir]
set -euo pipefail
build_dir=${1:-build}

if ! command -v weston >/dev/null; then
  echo "[wayland] weston is not installed (scripts/install-deps.sh): skipped"
  exit 0
fi
if [ ! -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] &&
  ! find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit | grep -q .; then
  echo "[wayland] Qt's wayland platform plugin is not installed (qt6-wayland): skipped"
  exit 0
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket="hv-wayland-test-$$"
export XDG_RUNTIME_DIR="$runtime"
# Pixman, not GL: the headless machine has no GPU, and screenshots need a renderer.
weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 \
  --width=1600 --height=1000 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "[wayland] weston did not start:"
  cat "$runtime/weston.log"
  exit 1
fi

export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland HV_TEST=1 QT_WAYLAND_DISABLE_WINDOWDECORATION=1
status=0
# <program> <test> [functions...]: each line one run.
while read -r program test functions; do
  [ -n "$program" ] || continue
  echo "[wayland] $program $test $functions"
  # shellcheck disable=SC2086  # the functions are separate words
  if ! timeout 300 "$build_dir/tests/$program" "$test" $functions; then status=1; fi
done <<'LIST'
test_shared_ui window_frame edgesAndCursors hoveringTheBandShowsTheResizeArrows aDoubleClickReachesTheWidget
test_shared_ui in_window_dialog theDisplayDecides theCardIsCentredOverItsWindow
test_answer sheets_in_window
test_window screen_reader workspaceTabsArePageTabs masonryCardsAreItemsWithTheirControls planCardsAreItemsWithTheirControls
LIST
exit $status
