#!/usr/bin/env bash
# Start-up of the app under Xvfb against the local development service: the time from
# process start to the first shown window and to the root view attached, and the
# resident memory once idle at home (a stored session is restored, so each run opens at
# home). Each figure is the median of several runs.
#   bash bench/startup.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
app="$build/src/halvenor"
svc="$build/devservice/halvenor-devservice"
seed="$build/bench/startup_session"
for f in "$app" "$svc" "$seed"; do [ -x "$f" ] || { echo "missing $f (make build; cmake --build $build --target bench_all)"; exit 1; }; done
command -v Xvfb >/dev/null || { echo "needs Xvfb"; exit 1; }
port=$(sed -n 's/^HV_DEV_SERVICE_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$port" ] || { echo "no HV_DEV_SERVICE_PORT in $build/CMakeCache.txt"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inner=$(cat <<'INNER'
set -euo pipefail
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT
export HOME="$W/home" XDG_DATA_HOME="$W/home/.local/share" XDG_CONFIG_HOME="$W/home/.config" XDG_CACHE_HOME="$W/home/.cache"
export XDG_RUNTIME_DIR="$W/run"; mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"; chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf 'halvenor-bench' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true

# A display of its own (Xvfb picks a free number).
exec 5>"$W/display"
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do [ -s "$W/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$W/display")" QT_QPA_PLATFORM=xcb

"$SVC" --port "$PORT" >"$W/devservice.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$PORT") 2>/dev/null && break; sleep 0.05; done
"$SEED"

ms() { sed -n "s/.*\[Startup\] $1 after \([0-9]*\) ms.*/\1/p" "$2" | head -n1; }
for i in $(seq "$RUNS"); do
  log="$W/run$i.log"
  HV_STARTUP_T0_NS=$(date +%s%N) "$APP" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do grep -q '\[Startup\] home shown' "$log" && break; sleep 0.05; done
  grep -q '\[Startup\] home shown' "$log" || { echo "run $i: no home within 30 s"; tail -n 20 "$log"; exit 1; }
  sleep 3  # idle at home
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$(ms 'window shown' "$log") $(ms 'root view attached' "$log") $rss" >>"$W/figures"
  echo "run $i: window $(ms 'window shown' "$log") ms, root $(ms 'root view attached' "$log") ms, home $(ms 'home shown' "$log") ms, RSS $((rss / 1024)) MiB"
done
INNER
)

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
export W="$work" APP="$app" SVC="$svc" SEED="$seed" PORT="$port" RUNS="$runs"
dbus-run-session -- bash -c "$inner"
echo "median of $runs runs:"
echo "  process start → first shown window: $(cut -d' ' -f1 "$work/figures" | median) ms"
echo "  process start → root view attached: $(cut -d' ' -f2 "$work/figures" | median) ms"
echo "  resident memory idle at home:       $(( $(cut -d' ' -f3 "$work/figures" | median | cut -d. -f1) / 1024 )) MiB"
