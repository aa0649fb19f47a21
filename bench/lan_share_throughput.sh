#!/usr/bin/env bash
# Throughput of the LAN share over loopback with a 1 GiB file, download and upload, each
# beside curl against a simple reference server in the same run, and the share's peak
# memory (it must stay flat: files are streamed, never held whole).
#   bash bench/lan_share_throughput.sh [build-dir] [size-MiB]
set -euo pipefail
build=${1:-build}
size_mib=${2:-1024}
serve="$build/bench/lan_share_serve"
[ -x "$serve" ] || { echo "missing $serve (make build)"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/share" "$work/ref" "$work/ref-up"
dd if=/dev/urandom of="$work/share/big.bin" bs=1M count="$size_mib" status=none
ln "$work/share/big.bin" "$work/ref/big.bin"

# The share.
"$serve" "$work/share" >"$work/share.url" 2>"$work/share.log" &
share_pid=$!
pids+=("$share_pid")
for _ in $(seq 100); do [ -s "$work/share.url" ] && break; sleep 0.1; done
url=$(head -n1 "$work/share.url")
base=${url%%/\?t=*}
token=${url##*t=}

# The reference: Python's simple server for GET, and a POST that writes the body to a file.
cat >"$work/ref.py" <<'PY'
import http.server, os, sys
root, updir = sys.argv[1], sys.argv[2]
class H(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k): super().__init__(*a, directory=root, **k)
    def log_message(self, *a): pass
    def do_POST(self):
        left = int(self.headers.get('Content-Length', '0'))
        with open(os.path.join(updir, 'upload.bin'), 'wb') as f:
            while left > 0:
                chunk = self.rfile.read(min(left, 1 << 20))
                if not chunk: break
                f.write(chunk); left -= len(chunk)
        self.send_response(200); self.send_header('Content-Length', '0'); self.end_headers()
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
PY
python3 "$work/ref.py" "$work/ref" "$work/ref-up" >"$work/ref.port" &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/ref.port" ] && break; sleep 0.1; done
ref="http://127.0.0.1:$(head -n1 "$work/ref.port")"

hwm() { awk '/VmHWM/ {print $2}' "/proc/$share_pid/status"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$share_pid/status"; }
mib() { awk -v b="$1" 'BEGIN { printf "%.0f", b / 1048576 }'; }

idle_kb=$(hwm)
share_down=$(curl -s -o /dev/null -w '%{speed_download}' "$base/download?t=$token&path=big.bin")
ref_down=$(curl -s -o /dev/null -w '%{speed_download}' "$ref/big.bin")
after_down_kb=$(hwm)
share_up=$(curl -s -o /dev/null -w '%{speed_upload}' -F "file=@$work/share/big.bin;filename=uploaded.bin" "$base/upload?t=$token&path=")
ref_up=$(curl -s -o /dev/null -w '%{speed_upload}' -F "file=@$work/share/big.bin;filename=uploaded.bin" "$ref/upload")
after_up_kb=$(hwm)
cmp -s "$work/share/big.bin" "$work/share/uploaded.bin" && intact=yes || intact=NO

echo "lan_share_throughput (${size_mib} MiB over loopback)"
printf '  download: share %6s MiB/s   reference %6s MiB/s\n' "$(mib "$share_down")" "$(mib "$ref_down")"
printf '  upload:   share %6s MiB/s   reference %6s MiB/s   (uploaded file identical: %s)\n' "$(mib "$share_up")" "$(mib "$ref_up")" "$intact"
printf '  share peak memory: idle %s MiB, after download %s MiB, after upload %s MiB (now %s MiB)\n' \
  "$((idle_kb / 1024))" "$((after_down_kb / 1024))" "$((after_up_kb / 1024))" "$(( $(rss) / 1024 ))"
[ "$intact" = yes ]
