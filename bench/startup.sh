#!/usr/bin/env bash
# Start-up of the app under Xvfb against the local development service: the time from
# process start to the first shown window, to the signed-in home built and to its first
# frame on screen, and the resident memory once idle at home (a stored session is
# restored, so each run opens at home). A bare Qt window runs beside it in the same run
# as the floor. Each figure is the median of several runs. Then, once per program, the
# wake-ups per second while idle: context switches of all its threads over 30 s, counted
# from 12 s after the home showed (past the caret's blink time-out), split by thread name,
# with the requests the development service logged in that time.
#   bash bench/startup.sh [build-dir] [runs]      (WAKE_S=30 SETTLE_S=12 to change those)
# PROFILE=<file> records the app's first run with `perf record` (software clock, DWARF call
# graphs) into <file>, for `perf report -i <file>`; that run's figures are slower.
# KEEP=1 keeps the run's folder (each run's log, the service's log) and prints its path.
set -euo pipefail
build=${1:-build}
runs=${2:-7}
app="$build/src/halvenor"
svc="$build/devservice/halvenor-devservice"
seed="$build/bench/startup_session"
bare="$build/bench/bare_window"
for f in "$app" "$svc" "$seed" "$bare"; do [ -x "$f" ] || { echo "missing $f (make build; cmake --build $build --target bench_all)"; exit 1; }; done
command -v Xvfb >/dev/null || { echo "needs Xvfb"; exit 1; }
port=$(sed -n 's/^HV_DEV_SERVICE_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$port" ] || { echo "no HV_DEV_SERVICE_PORT in $build/CMakeCache.txt"; exit 1; }

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT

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
# Context switches per thread of a process ("tid:name count" lines), and its CPU ticks.
switches() {
  for t in /proc/"$1"/task/*; do
    echo "${t##*/}:$(tr ' ' _ <"$t/comm" 2>/dev/null) $(awk '/ctxt_switches/ { n += $2 } END { print n + 0 }' "$t/status" 2>/dev/null)"
  done
}
ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }
# run <name> <program> <index> <measure wake-ups?>
run() {
  local name=$1 prog=$2 i=$3 wake=$4 log="$W/$1$3.log" pid rss prof
  : >"$log"
  if [ -n "$PROFILE" ] && [ "$name" = app ] && [ "$i" = 1 ]; then
    HV_STARTUP_T0_NS=$(date +%s%N) perf record -q -e cpu-clock -F 4000 --call-graph dwarf,16384 -o "$PROFILE" \
      -- "$prog" >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do [ -s "/proc/$pid/task/$pid/children" ] && break; sleep 0.01; done
    prof=$pid
    pid=$(cut -d' ' -f1 "/proc/$pid/task/$pid/children")
  else
    HV_STARTUP_T0_NS=$(date +%s%N) "$prog" >"$log" 2>&1 &
    pid=$!
    prof=
  fi
  for _ in $(seq 600); do grep -q '\[Startup\] home shown' "$log" && break; sleep 0.05; done
  grep -q '\[Startup\] home shown' "$log" || { echo "$name run $i: no home within 30 s"; tail -n 20 "$log"; exit 1; }
  for _ in $(seq 40); do grep -q '\[Startup\] home painted' "$log" && break; sleep 0.05; done
  sleep 3  # idle at home
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  if [ "$wake" = 1 ]; then
    sleep $((SETTLE_S - 3))
    local t0 t1 s
    local r0 r1
    switches "$pid" >"$W/s0"; t0=$(ticks "$pid"); r0=$(wc -l <"$W/devservice.log")
    sleep "$WAKE_S"
    switches "$pid" >"$W/s1"; t1=$(ticks "$pid"); r1=$(wc -l <"$W/devservice.log")
    # Threads that ended or began meanwhile (an idle pool thread expiring) are left out.
    s=$(awk 'NR == FNR { n0[$1] = $2; next } ($1 in n0) { d += $2 - n0[$1] } END { print d + 0 }' "$W/s0" "$W/s1")
    awk -v s="$s" -v t=$((t1 - t0)) -v d="$WAKE_S" -v hz="$(getconf CLK_TCK)" \
      'BEGIN { printf "%.2f %.2f\n", s / d, 100 * t / hz / d }' >"$W/$name.wake"
    # Where they came from: the threads that woke, and the service lines logged meanwhile.
    awk 'NR == FNR { n0[$1] = $2; next } ($1 in n0) && $2 > n0[$1] { n = $2 - n0[$1]; sub(/^[0-9]*:/, "", $1); d[$1] += n }
      END { for (k in d) printf "%s %d, ", k, d[k] }' "$W/s0" "$W/s1" | sed 's/, $//' >"$W/$name.threads"
    if [ "$name" = app ]; then sed -n "$((r0 + 1)),${r1}p" "$W/devservice.log" | sed 's/^\[devservice\] //' | sort | uniq -c |
      awk '{ printf "%s%s x%d", (NR > 1 ? ", " : ""), $2 " " $3, $1 }' >"$W/$name.requests"; fi
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  if [ -n "$prof" ]; then wait "$prof" 2>/dev/null || true; fi
  echo "$(ms 'window shown' "$log") $(ms 'home shown' "$log") $(ms 'home painted' "$log") $rss" >>"$W/$name.figures"
  echo "$name run $i: window $(ms 'window shown' "$log") ms, home $(ms 'home shown' "$log") ms," \
    "painted $(ms 'home painted' "$log") ms, RSS $((rss / 1024)) MiB"
}
for i in $(seq "$RUNS"); do
  last=$([ "$i" = "$RUNS" ] && echo 1 || echo 0)
  run bare "$BARE" "$i" "$last"
  run app "$APP" "$i" "$last"
done
INNER
)

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
export W="$work" APP="$app" SVC="$svc" SEED="$seed" BARE="$bare" PORT="$port" RUNS="$runs"
export WAKE_S="${WAKE_S:-30}" SETTLE_S="${SETTLE_S:-12}" PROFILE="${PROFILE:+$(realpath -m "$PROFILE")}"
dbus-run-session -- bash -c "$inner"
col() { cut -d' ' -f"$1" "$work/$2.figures" | median; }
echo "median of $runs runs               app      bare Qt window"
printf '  first shown window:       %5s ms   %5s ms\n' "$(col 1 app)" "$(col 1 bare)"
printf '  signed-in home built:     %5s ms   %5s ms (its first paint)\n' "$(col 2 app)" "$(col 2 bare)"
printf '  signed-in home painted:   %5s ms   %5s ms\n' "$(col 3 app)" "$(col 3 bare)"
printf '  resident memory at home:  %5s MiB  %5s MiB\n' "$(( $(col 4 app | cut -d. -f1) / 1024 ))" "$(( $(col 4 bare | cut -d. -f1) / 1024 ))"
printf '  idle wake-ups (%s s):     %5s /s   %5s /s\n' "$WAKE_S" "$(cut -d' ' -f1 "$work/app.wake")" "$(cut -d' ' -f1 "$work/bare.wake")"
printf '  idle CPU:                 %5s %%    %5s %%\n' "$(cut -d' ' -f2 "$work/app.wake")" "$(cut -d' ' -f2 "$work/bare.wake")"
echo "  idle context switches by thread: $(cat "$work/app.threads")"
echo "  service requests while idle: $(cat "$work/app.requests")"
