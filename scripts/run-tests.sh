#!/usr/bin/env bash
# Runs CTest offscreen inside a private D-Bus session with an unlocked gnome-keyring,
# so the real secure store (Secret Service) is exercised by the tests that want it.
set -euo pipefail
build_dir=${1:-build}
jobs=${2:-$(nproc)}

export QT_QPA_PLATFORM=offscreen
export HV_TEST=1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

inner=$(cat <<'INNER'
set -euo pipefail
export HOME="$HV_TEST_HOME" XDG_DATA_HOME="$HV_TEST_HOME/.local/share" XDG_CONFIG_HOME="$HV_TEST_HOME/.config"
export XDG_RUNTIME_DIR="$HV_TEST_HOME/run"; mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"; chmod 700 "$XDG_RUNTIME_DIR"
if command -v gnome-keyring-daemon >/dev/null; then
  # A throw-away password creates and unlocks a login keyring without a prompt.
  eval "$(printf 'halvenor-test' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
  export HV_SECRET_SERVICE=1
fi
ctest --test-dir "$HV_BUILD_DIR" --output-on-failure -j "$HV_JOBS" --timeout 300 ${HV_CTEST_ARGS:-}
INNER
)
export HV_TEST_HOME="$home" HV_BUILD_DIR="$build_dir" HV_JOBS="$jobs"
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- bash -c "$inner"
else
  bash -c "$inner"
fi
