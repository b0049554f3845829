#!/usr/bin/env bash
# Runs the real saver (varnok-puzzle /s) at Speed 5 on a private Xvfb for a long time and
# watches its memory: RSS every 10 s, growth after the warm-up, and any output on
# stdout/stderr. Fails when RSS grows by 1 MB or more after the warm-up, when the saver
# writes anything, stops drawing, or ends by itself. Not part of CI.
#
#   bash bench/soak.sh [minutes]        (default 30)
#
# Settings (environment): SSAVER=path (skip the build), BENCH_BUILD=dir, SIZE=1024x768,
# SPEED=5, WARMUP_MINUTES=2, INTERVAL=10 (seconds between samples), KEEP=dir (keep the
# samples and the damage log).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
MINUTES=${1:-30}
BENCH_BUILD=${BENCH_BUILD:-$ROOT/build-bench}
SIZE=${SIZE:-1024x768}
SPEED=${SPEED:-5}
WARMUP_MINUTES=${WARMUP_MINUTES:-2}
INTERVAL=${INTERVAL:-10}
LIMIT_KB=1024

source "$ROOT/bench/lib.sh"
build_saver
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
PIDS+=("$XVFB_PID")
for _ in $(seq 1 200); do [ -s "$WORK/display" ] && break; sleep 0.05; done
[ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"

export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$XDG_CONFIG_HOME/varnok-puzzle" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"Speed"=dword:%08x\r\n\r\n' "$SPEED" \
  >"$XDG_CONFIG_HOME/varnok-puzzle/registry.reg"

"$MONITOR" -o "$WORK/damage.txt" -- "$SSAVER" /s >"$WORK/saver.log" 2>&1 &
MONITOR_PID=$!
PIDS+=("$MONITOR_PID")
PID=""
for _ in $(seq 1 100); do
  PID=$(awk '$1 == "exec" {print $3}' "$WORK/damage.txt" 2>/dev/null || true)
  [ -n "$PID" ] && break
  sleep 0.02
done
[ -n "$PID" ] || { echo "the saver did not start" >&2; cat "$WORK/saver.log" >&2; exit 1; }
PIDS+=("$PID")

echo "Soak: varnok-puzzle /s, Speed $SPEED, $SIZE, $MINUTES min, RSS every ${INTERVAL}s, warm-up $WARMUP_MINUTES min"
echo "Machine: $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), $(nproc) cores; load $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "seconds rss_kb xvfb_rss_kb saver_cpu_s" >"$WORK/samples.txt"
start=$(date +%s)
end=$((start + MINUTES * 60))
alive=yes
while :; do
  now=$(date +%s)
  if ! kill -0 "$PID" 2>/dev/null; then alive=no; break; fi
  rss=$(awk '/^VmRSS/ {print $2}' /proc/"$PID"/status)
  xrss=$(awk '/^VmRSS/ {print $2}' /proc/"$XVFB_PID"/status)
  cpu=$(cat /proc/"$PID"/task/*/schedstat | awk '{s += $1} END {printf "%.1f", s / 1e9}')
  echo "$((now - start)) $rss $xrss $cpu" >>"$WORK/samples.txt"
  [ "$now" -ge "$end" ] && break
  sleep "$INTERVAL"
done
hwm=$(awk '/^VmHWM/ {print $2}' /proc/"$PID"/status 2>/dev/null || echo 0)
kill "$PID" 2>/dev/null || true
sleep 0.5
kill "$MONITOR_PID" 2>/dev/null || true
wait "$MONITOR_PID" 2>/dev/null || true
echo "Load at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"

status=0
read -r base_t base_rss base_x < <(awk -v w=$((WARMUP_MINUTES * 60)) 'NR > 1 && $1 >= w {print $1, $2, $3; exit}' "$WORK/samples.txt")
read -r last_t last_rss last_x last_cpu < <(tail -n 1 "$WORK/samples.txt")
max_rss=$(awk 'NR > 1 && $1 >= '"${base_t:-0}"' {if ($2 > m) m = $2} END {print m + 0}' "$WORK/samples.txt")
first_rss=$(awk 'NR == 2 {print $2}' "$WORK/samples.txt")
# Steps drawn in the last minute, to show the saver was still animating at the end.
last_minute=$(awk '$1 == "d" {t[++n] = $2} END {c = 0; for (i = n; i > 0 && t[n] - t[i] < 60e9; i--) c++; print c}' "$WORK/damage.txt")

echo "RSS: first sample ${first_rss:-?} kB, after warm-up (${base_t:-?} s) ${base_rss:-?} kB, at the end (${last_t} s) ${last_rss} kB, highest after warm-up ${max_rss} kB, peak (VmHWM) ${hwm} kB"
if [ -n "${base_rss:-}" ]; then
  growth=$((last_rss - base_rss))
  max_growth=$((max_rss - base_rss))
  echo "Growth after warm-up: ${growth} kB at the end, ${max_growth} kB at most (limit ${LIMIT_KB} kB)"
  echo "X server RSS: ${base_x} kB after warm-up, ${last_x} kB at the end"
  if [ "$max_growth" -ge "$LIMIT_KB" ]; then echo "FAIL: RSS grew by ${max_growth} kB"; status=1; fi
else
  echo "FAIL: the run was shorter than the warm-up"; status=1
fi
echo "Saver CPU: ${last_cpu} s over ${last_t} s; damage events in the last minute: ${last_minute}"
if [ "$alive" = no ]; then echo "FAIL: the saver ended by itself"; status=1; fi
if [ "${last_minute:-0}" -eq 0 ]; then echo "FAIL: nothing was drawn in the last minute"; status=1; fi
if [ -s "$WORK/saver.log" ]; then
  echo "FAIL: the saver wrote output:"; head -n 20 "$WORK/saver.log"; status=1
fi
[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
