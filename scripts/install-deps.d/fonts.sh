#!/usr/bin/env bash
# Installs the app's interface and display fonts, Geist and Source Serif 4, from their
# npm packages into .deps/fonts of this checkout; the build bundles them into the app
# (JetBrains Mono comes from Debian's fonts-jetbrains-mono). Idempotent: nothing is
# fetched when the pinned versions are already there. Nothing is fetched at run time.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
dest="$root/.deps/fonts"
GEIST="geist@1.7.2"
SERIF="source-serif@4.5.1"
stamp="$dest/.installed"
want="$GEIST $SERIF"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "[fonts] Geist and Source Serif 4 present"
  exit 0
fi

if ! command -v npm >/dev/null; then
  echo "[fonts] installing npm"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends npm
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "[fonts] installing $want"
npm install --prefix "$work" --no-save --no-package-lock --no-audit --no-fund --ignore-scripts \
  --loglevel=error "$GEIST" "$SERIF" >/dev/null

geist="$work/node_modules/geist"
serif="$work/node_modules/source-serif"
mkdir -p "$dest"
rm -f "$dest"/*.ttf "$dest"/*.txt "$dest"/*.md
for w in Regular Medium SemiBold Bold Italic; do
  cp "$geist/dist/fonts/geist-sans/Geist-$w.ttf" "$dest/"
done
cp "$geist/LICENSE.txt" "$dest/Geist-LICENSE.txt"
for w in Regular It Semibold SemiboldIt Bold; do
  cp "$serif/TTF/SourceSerif4-$w.ttf" "$dest/"
done
cp "$serif/LICENSE.md" "$dest/SourceSerif4-LICENSE.md"
printf '%s' "$want" >"$stamp"
echo "[fonts] installed into $dest"
