#!/usr/bin/env bash
# Opens the LAN share's phone page in headless Chromium against a running share of a
# sample folder, checks that the folder is listed (names shown as text, not markup) and
# keeps a phone-sized screenshot.
#   bash tools/lan_share_phone_page.sh [build-dir] [screenshot.png]
set -euo pipefail
build=${1:-build}
shot=${2:-$build/lan_share_phone_page.png}
serve="$build/bench/lan_share_serve"
[ -x "$serve" ] || { echo "missing $serve (make build)"; exit 1; }
command -v chromium >/dev/null || bash "$(dirname "$0")/../scripts/install-deps.d/chromium.sh"

work=$(mktemp -d)
serve_pid=""
cleanup() {
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/share/Holiday photos" "$work/share/Projects" "$work/profile"
head -c 2500000 /dev/zero >"$work/share/IMG_2041.jpg"
head -c 48000 /dev/zero >"$work/share/report.pdf"
echo "notes" >"$work/share/notes.md"
echo "x" >"$work/share/<img src=x onerror=alert(1)>.txt"
touch -d '3 days ago' "$work/share/report.pdf"

"$serve" "$work/share" >"$work/url" 2>"$work/serve.log" &
serve_pid=$!
for _ in $(seq 100); do [ -s "$work/url" ] && break; sleep 0.1; done
url=$(head -n1 "$work/url")

browser() {
  timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-background-networking --no-first-run \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" \
    --window-size=390,844 --virtual-time-budget=5000 "$@" 2>>"$work/chromium.log"
}

browser --dump-dom "$url" >"$work/dom.html"
for name in "Holiday photos" "Projects" "IMG_2041.jpg" "report.pdf" "notes.md" "&lt;img src=x onerror=alert(1)&gt;.txt" "6 items"; do
  grep -qF "$name" "$work/dom.html" || { echo "phone page: \"$name\" not listed"; exit 1; }
done
if grep -qF "<img src=x" "$work/dom.html"; then echo "phone page: a file name became markup"; exit 1; fi
browser --screenshot="$work/shot.png" "$url" >/dev/null
mkdir -p "$(dirname "$shot")"
cp "$work/shot.png" "$shot"
echo "phone page lists the folder; screenshot: $shot"
