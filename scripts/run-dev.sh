#!/usr/bin/env bash
# Starts the local development service, then the app configured for it; stops the
# service when the app exits.
set -euo pipefail
build_dir=${1:-build}
port=${2:-8787}

# Two live autopilot runs for the notification bell (see devservice/routes_autopilot.cpp),
# and the sandbox's files on the local sandbox's port (devservice/routes_sandbox_files.cpp).
HV_DEV_DEMO_LIVE_RUNS=${HV_DEV_DEMO_LIVE_RUNS:-1} HV_DEV_SANDBOX_PORT=${HV_DEV_SANDBOX_PORT:-9090} \
  "$build_dir/devservice/halvenor-devservice" --port "$port" &
svc=$!
trap 'kill $svc 2>/dev/null || true' EXIT
# Wait until it answers (at most ~5 s).
for _ in $(seq 50); do
  if (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then break; fi
  sleep 0.1
done
"$build_dir/src/halvenor" "${@:3}"
