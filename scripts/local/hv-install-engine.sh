#!/usr/bin/env bash
# Halvenor container engine installer for Debian-family systems.
#
#   hv-install-engine.sh --check        is the engine installed, running and usable by this user?
#   hv-install-engine.sh --yes          (as root, through pkexec) install and start the engine,
#                                       and let the calling user use it
#   hv-install-engine.sh --user-setup   per-user step: shared folder and the sandbox image
#
# Exit codes of --check: 0 the engine is usable; 1 the privileged step is needed; 2 a new
# login (or restart) is needed before the user may use it; 5 this machine cannot run it.
# Other steps: 0 success; 5 unsupported; 6 the engine could not be installed; anything else
# is a failure. Progress goes to standard output as "PROGRESS <step> <percent>"; errors go
# to standard error.
set -u

readonly SANDBOX_IMAGE="${HV_SANDBOX_IMAGE:-halvenor/hv-sandbox:standard}"
readonly SANDBOX_PORT="${HV_SANDBOX_PORT:-9090}"
readonly ENGINE_GROUP="docker"

progress() { printf 'PROGRESS %s %d\n' "$1" "$2"; }

fail() {
  local code=$1
  shift
  printf 'ERROR: %s\n' "$*" >&2
  exit "$code"
}

is_supported() {
  [ "$(uname -s)" = "Linux" ] || return 1
  case "$(uname -m)" in
    x86_64 | amd64 | aarch64 | arm64) ;;
    *) return 1 ;;
  esac
  command -v apt-get >/dev/null 2>&1 && command -v dpkg >/dev/null 2>&1
}

engine_installed() { command -v docker >/dev/null 2>&1; }

# The engine answers this user within a few seconds.
engine_usable() { timeout 5 docker info >/dev/null 2>&1; }

daemon_active() {
  if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
    systemctl is-active --quiet docker.service
  else
    [ -S /var/run/docker.sock ]
  fi
}

# Group membership as the group database has it (takes effect at the next login).
user_in_engine_group() { id -nG "$1" 2>/dev/null | tr ' ' '\n' | grep -qx "$ENGINE_GROUP"; }

# Group membership of this session.
session_in_engine_group() { id -nG | tr ' ' '\n' | grep -qx "$ENGINE_GROUP"; }

sandbox_answers() {
  command -v curl >/dev/null 2>&1 || return 1
  curl -fsS -m 3 "http://localhost:${SANDBOX_PORT}/health" >/dev/null 2>&1
}

# The desktop user who asked for the install: pkexec says who called it.
calling_user() {
  if [ -n "${PKEXEC_UID:-}" ]; then
    getent passwd "$PKEXEC_UID" | cut -d: -f1
  elif [ -n "${SUDO_USER:-}" ]; then
    printf '%s\n' "$SUDO_USER"
  fi
}

do_check() {
  if ! is_supported; then
    echo "engine: this system is not a supported Debian-family Linux"
    exit 5
  fi
  if ! engine_installed; then
    echo "engine: not installed"
    exit 1
  fi
  if engine_usable; then
    echo "engine: running"
    if sandbox_answers; then echo "sandbox: answering"; else echo "sandbox: not answering"; fi
    exit 0
  fi
  if ! daemon_active; then
    echo "engine: installed but not running"
    exit 1
  fi
  if user_in_engine_group "$(id -un)" && ! session_in_engine_group; then
    echo "engine: running; log in again so that you may use it"
    exit 2
  fi
  echo "engine: running but this user may not use it"
  exit 1
}

do_install() {
  [ "$(id -u)" -eq 0 ] || fail 1 "The install step must run as root."
  is_supported || fail 5 "This system is not a supported Debian-family Linux."
  export DEBIAN_FRONTEND=noninteractive
  progress nerdctl 5
  if ! engine_installed; then
    apt-get update -q >/dev/null || fail 6 "Could not read the package lists."
    progress nerdctl 30
    apt-get install -y -q docker.io >/dev/null || fail 6 "Could not install the package docker.io."
  fi
  progress nerdctl 80
  progress systemd 85
  if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
    systemctl enable --now docker.service >/dev/null 2>&1 || fail 3 "Could not start the container engine service."
  fi
  local user
  user="$(calling_user)"
  if [ -n "$user" ] && [ "$user" != "root" ] && ! user_in_engine_group "$user"; then
    getent group "$ENGINE_GROUP" >/dev/null || groupadd --system "$ENGINE_GROUP" || fail 3 "Could not create the group $ENGINE_GROUP."
    usermod -aG "$ENGINE_GROUP" "$user" || fail 3 "Could not add $user to the group $ENGINE_GROUP."
  fi
  progress systemd 100
  exit 0
}

do_user_setup() {
  is_supported || fail 5 "This system is not a supported Debian-family Linux."
  engine_installed || fail 6 "The docker command is missing."
  mkdir -p "${HOME}/halvenor-files" || fail 3 "Could not create ${HOME}/halvenor-files."
  if ! engine_usable; then
    # The new group membership applies from the next login; the check says so.
    echo "engine: not usable in this session yet"
    exit 0
  fi
  if ! docker image inspect "$SANDBOX_IMAGE" >/dev/null 2>&1; then
    progress download 10
    docker pull -q "$SANDBOX_IMAGE" >/dev/null || fail 3 "Could not download the sandbox image $SANDBOX_IMAGE."
    progress download 100
  fi
  progress import 100
  exit 0
}

case "${1:-}" in
  --check) do_check ;;
  --yes) do_install ;;
  --user-setup) do_user_setup ;;
  *)
    echo "usage: $(basename "$0") --check | --yes | --user-setup" >&2
    exit 64
    ;;
esac
