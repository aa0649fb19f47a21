#!/usr/bin/env bash
# Installs the web packages that the build bundles into the app with esbuild (the
# syntax highlighter, the TeX typesetter, the diagram library, GitHub's emoji names and the bundler itself) into .deps/web of this checkout.
# Idempotent: nothing is fetched when the pinned versions are already there.
# Nothing is fetched at build or run time.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
dest="$root/.deps/web"
PACKAGES=("highlight.js@11.11.1" "esbuild@0.25.0" "mathjax-full@3.2.2" "mermaid@12.4.1" "gemoji@8.1.0")
stamp="$dest/.installed"
want="${PACKAGES[*]}"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "[web] ${want} present"
  exit 0
fi

if ! command -v npm >/dev/null; then
  echo "[web] installing npm"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends npm
fi

echo "[web] installing $want"
mkdir -p "$dest"
rm -rf "$dest/node_modules"
npm install --prefix "$dest" --no-save --no-package-lock --no-audit --no-fund \
  --loglevel=error "${PACKAGES[@]}" >/dev/null
printf '%s' "$want" >"$stamp"
echo "[web] installed into $dest"
