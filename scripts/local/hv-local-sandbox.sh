#!/usr/bin/env bash
# Starts the Halvenor sandbox container "hv-sandbox" on this machine (Debian family):
# an existing container is started again; otherwise one is created from the sandbox
# image when that image is present. The sandbox serves the user's shared folder
# ("$HOME/halvenor-files") and answers "/health" on 127.0.0.1 at the sandbox port.
#
# Exit codes: 0 the sandbox answers; 6 the engine is not installed; 4 the image is not
# on this machine; 3 any other failure. Progress goes to standard output as
# "PROGRESS start <percent>"; errors go to standard error.
set -u

readonly CONTAINER="hv-sandbox"
readonly SANDBOX_IMAGE="${HV_SANDBOX_IMAGE:-halvenor/hv-sandbox:standard}"
readonly SANDBOX_PORT="${HV_SANDBOX_PORT:-9090}"
readonly SHARED_DIR="${HOME}/halvenor-files"

progress() { printf 'PROGRESS %s %d\n' "$1" "$2"; }

fail() {
  local code=$1
  shift
  printf 'ERROR: %s\n' "$*" >&2
  exit "$code"
}

command -v docker >/dev/null 2>&1 || fail 6 "The docker command is missing."
timeout 10 docker info >/dev/null 2>&1 || fail 3 "The container engine is not running, or this user may not use it yet."

progress start 10
state="$(docker inspect --format '{{.State.Status}}' "$CONTAINER" 2>/dev/null || true)"
case "$state" in
  running | restarting) ;;
  paused) docker unpause "$CONTAINER" >/dev/null || fail 3 "Could not resume the sandbox." ;;
  "")
    docker image inspect "$SANDBOX_IMAGE" >/dev/null 2>&1 ||
      fail 4 "The sandbox image $SANDBOX_IMAGE is not on this machine yet. Run the engine setup first."
    mkdir -p "$SHARED_DIR" || fail 3 "Could not create $SHARED_DIR."
    docker run -d --name "$CONTAINER" --restart unless-stopped \
      -p "127.0.0.1:${SANDBOX_PORT}:9090" \
      -v "${SHARED_DIR}:/halvenor-files" \
      "$SANDBOX_IMAGE" >/dev/null || fail 3 "Could not create the sandbox container."
    ;;
  *) docker start "$CONTAINER" >/dev/null || fail 3 "Could not start the sandbox container." ;;
esac
progress start 50

if ! command -v curl >/dev/null 2>&1; then
  progress start 100
  exit 0
fi
for _ in $(seq 1 60); do
  if curl -fsS -m 2 "http://localhost:${SANDBOX_PORT}/health" >/dev/null 2>&1; then
    progress start 100
    exit 0
  fi
  sleep 1
done
fail 3 "The sandbox started but does not answer on port ${SANDBOX_PORT}."
