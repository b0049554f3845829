#!/usr/bin/env bash
# Measures the page (dist/web/, the saver in headless Chromium) beside the Linux saver
# (varnok-puzzle /s on a private Xvfb), both at Speed 5 (25 steps a second) on a screen of
# the same size, and prints their CPU, the page's first picture and its size.
#
#   bash bench/web.sh
#
# Settings (environment):
#   SSAVER=path      the Linux saver to measure instead of building one into BENCH_BUILD
#   BENCH_BUILD=dir  build folder (default: build-bench at the top of the repository)
#   SIZE=1024x768    the screen and the browser's window
#   ROUNDS=2         runs of each side, alternating; the figures are per run
#   WARMUP=3 DURATION=20   seconds after the first picture, seconds measured
#   CHROMIUM_ARGS    more switches for Chromium (e.g. --disable-gpu)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH_BUILD=${BENCH_BUILD:-$ROOT/build-bench}
SIZE=${SIZE:-1024x768}
ROUNDS=${ROUNDS:-2}
WARMUP=${WARMUP:-3}
DURATION=${DURATION:-20}

source "$ROOT/bench/lib.sh"
build_saver
trap cleanup EXIT
echo "Building the page ..."
bash "$ROOT/scripts/build-web.sh" --test >"$WORK/build-web.log" 2>&1 ||
  { tail -n 30 "$WORK/build-web.log" >&2; exit 1; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 -d "$ROOT/dist/web" "$port" >/dev/null 2>&1 &
PIDS+=($!)
sleep 1

# A process and all its descendants.
tree() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1" || true); do tree "$child"; done
}
# Chromium's kind of process: browser, renderer, gpu-process, utility, zygote ...
kind() {
  local type
  # Chromium rewrites its helpers' command lines into one line: no NUL between switches.
  type=$(tr '\0' ' ' </proc/"$1"/cmdline 2>/dev/null | grep -o -- '--type=[a-z-]*' | head -n 1 | cut -d= -f2)
  echo "${type:-browser}"
}

# The page: CPU of every process of the browser (the renderer that runs the page, the GPU
# process that composites it, the browser and its helpers) over the interval.
run_page() {
  local round=$1 fifo=$WORK/page-in-$round out=$WORK/page-$round.txt
  mkfifo "$fifo"
  NODE_PATH=$ROOT/tests/web/node_modules node "$ROOT/bench/web_page.js" \
    "http://127.0.0.1:$port/" "$SIZE" <"$fifo" >"$out" 2>&1 &
  local node=$!
  PIDS+=("$node")
  exec 7>"$fifo"
  local i
  for i in $(seq 1 600); do grep -q '^first_ms' "$out" && break; sleep 0.1; done
  grep -q '^first_ms' "$out" || { cat "$out" >&2; exit 1; }
  local browser first
  browser=$(awk '$1 == "pid" {print $2}' "$out")
  first=$(awk '$1 == "first_ms" {print $2 " (index.wasm loaded at " $4 ")"}' "$out")
  sleep "$WARMUP"
  local pids=() before=() p t0 t1
  mapfile -t pids < <(tree "$browser")
  for p in "${pids[@]}"; do before+=("$(cpu_ns "$p")"); done
  t0=$(date +%s%N)
  sleep "$DURATION"
  t1=$(date +%s%N)
  declare -A by_kind=()
  local total=0 delta k
  for i in "${!pids[@]}"; do
    p=${pids[i]}
    [ -d /proc/"$p" ] || continue
    delta=$(( $(cpu_ns "$p") - before[i] ))
    k=$(kind "$p")
    by_kind[$k]=$(( ${by_kind[$k]:-0} + delta ))
    total=$((total + delta))
  done
  local parts=""
  for k in "${!by_kind[@]}"; do
    parts+=" $k=$(awk -v c="${by_kind[$k]}" -v s=$((t1 - t0)) 'BEGIN {printf "%.2f", c / s * 100}')"
  done
  exec 7>&-
  wait "$node" 2>/dev/null || true
  awk -v c="$total" -v s=$((t1 - t0)) -v first="$first" -v parts="$parts" -v n="${#pids[@]}" \
    'BEGIN {printf "page  cpu=%.2f%% of a core (%d processes:%s) first_picture_ms=%s\n", c / s * 100, n, parts, first}'
}

# The Linux saver and its X server over the interval, as compare.sh measures them.
run_saver() {
  local round=$1 dir=$WORK/saver-$round
  mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"
  write_store "$dir/config" 5
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  local xvfb=$!
  PIDS+=("$xvfb")
  local i
  for i in $(seq 1 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  DISPLAY=":$(head -n 1 "$dir/display")" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
    "$SSAVER" /s >"$dir/saver.log" 2>&1 &
  local saver=$!
  PIDS+=("$saver")
  sleep "$WARMUP"
  local c0 x0 t0 c1 x1 t1
  c0=$(cpu_ns "$saver"); x0=$(cpu_ns "$xvfb"); t0=$(date +%s%N)
  sleep "$DURATION"
  c1=$(cpu_ns "$saver"); x1=$(cpu_ns "$xvfb"); t1=$(date +%s%N)
  stop_pid "$saver"
  stop_pid "$xvfb"
  awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v s=$((t1 - t0)) \
    'BEGIN {printf "saver cpu=%.2f%% of a core (saver %.2f + X server %.2f)\n", (c + x) / s * 100, c / s * 100, x / s * 100}'
}

echo "Machine: $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), $(nproc) cores; $(chromium --version 2>/dev/null)"
echo "Load before: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "Runs: $SIZE, 25 steps/s, $ROUNDS round(s) of each, ${WARMUP}s warm-up, ${DURATION}s measured"
for round in $(seq 1 "$ROUNDS"); do
  if [ $((round % 2)) -eq 1 ]; then run_page "$round"; run_saver "$round"; else run_saver "$round"; run_page "$round"; fi
done
echo "Load after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
wasm=$ROOT/dist/web/index.wasm
echo "The page: $(du -cb "$ROOT"/dist/web/* | awk 'END {printf "%.2f MB", $1 / 1e6}') (index.wasm $(stat -c %s "$wasm") bytes;" \
  "gzip -9 as a server may send it: $(cat "$ROOT"/dist/web/* | gzip -9 | wc -c | awk '{printf "%.2f MB", $1 / 1e6}'))"
