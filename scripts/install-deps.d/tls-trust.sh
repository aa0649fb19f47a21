#!/usr/bin/env bash
# The packaged certificate bundle comes from ca-certificates; the TLS trust test makes
# its own certificate authority with the openssl command-line tool.
set -euo pipefail
missing=()
for p in ca-certificates openssl; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
