#!/usr/bin/env bash
# The saver (varnok-puzzle /s) in a Wayland session beside the X11 path: each run on a
# fresh headless sway (pixman renderer, one output of the screen size) or a fresh Xvfb,
# at each step rate, and prints CPU (saver + display server) and peak RSS.
#
#   bash bench/wayland.sh            (or MODE=wayland bash bench/compare.sh)
#
# Paths measured:
#   wayland   Qt's wayland platform on sway (the default in a Wayland session): the board
#             on a sub-surface of its own, the black from a one-pixel buffer
#   wayland-qt  the same with VARNOK_QT_PAINTING=1: Qt paints the whole window
#   xwayland  QT_QPA_PLATFORM=xcb on sway's Xwayland; the server is sway + Xwayland
#   x11       QT_QPA_PLATFORM=xcb on Xvfb, the X11 path of compare.sh
# Settings (environment): SSAVER, BENCH_BUILD, SIZES ("1280x720 1920x1080"), RATES
# ("25 1"), PATHS ("wayland wayland-qt x11"), ROUNDS (1), WARMUP (3), DURATION (20),
# OUTPUTS (1; 2 adds an 800x600 output right of the first), KEEP.
# sway refuses to run as root: root runs sway and the saver as nobody (uid 65534).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH_BUILD=${BENCH_BUILD:-$ROOT/build-bench}
SIZES=${SIZES:-"1280x720 1920x1080"}
RATES=${RATES:-"25 1"}
PATHS=${PATHS:-"wayland wayland-qt x11"}
ROUNDS=${ROUNDS:-1}
WARMUP=${WARMUP:-3}
DURATION=${DURATION:-20}
OUTPUTS=${OUTPUTS:-1}

source "$ROOT/bench/lib.sh"
build_saver
trap cleanup EXIT
RESULTS=$WORK/results.txt
: >"$RESULTS"

# The CPU of several processes together.
cpu_sum() { local p s=0; for p in "$@"; do s=$((s + $(cpu_ns "$p"))); done; echo "$s"; }

USER_ID=$(id -u)
[ "$USER_ID" = 0 ] && USER_ID=65534
chmod 711 "$WORK"
mkdir -p "$WORK/bin"
cp "$SSAVER" "$WORK/bin/varnok-puzzle"
chmod 755 "$WORK/bin" "$WORK/bin/varnok-puzzle"

# The prefix that runs a command as the session's user with only the variables given
# after it. (Used in this shell, not in a function, so that $! is the command itself.)
AS_USER=()
[ "$(id -u)" = 0 ] && AS_USER=(setpriv --reuid="$USER_ID" --regid="$USER_ID" --clear-groups)
AS_USER+=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8)

# Starts headless sway with one output of size $1 in folder $2; sets SWAY_PID,
# SERVER_PIDS and the session's variables SESSION (an env list).
start_sway() {
  local size=$1 dir=$2 xwayland=$3 i
  cat >"$dir/sway.conf" <<CONF
output HEADLESS-1 mode $size position 0 0
output HEADLESS-2 mode 800x600 position ${size%x*} 0
default_border none
xwayland $xwayland
exec echo \$DISPLAY >$dir/x-display
CONF
  "${AS_USER[@]}" HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="$OUTPUTS" \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$dir/sway.conf" >"$dir/sway.log" 2>&1 &
  SWAY_PID=$!
  PIDS+=("$SWAY_PID")
  for i in $(seq 1 100); do
    [ -S "$dir/runtime/wayland-1" ] && [ -s "$dir/x-display" ] && break
    sleep 0.05
  done
  [ -S "$dir/runtime/wayland-1" ] || { echo "sway did not start" >&2; cat "$dir/sway.log" >&2; exit 1; }
  SERVER_PIDS=("$SWAY_PID")
  SESSION=(HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" WAYLAND_DISPLAY=wayland-1)
  if [ "$xwayland" = force ]; then
    SESSION+=(DISPLAY="$(cat "$dir/x-display")")
    local xw=""
    for i in $(seq 1 100); do
      xw=$(pgrep -P "$SWAY_PID" -x Xwayland || true)
      [ -n "$xw" ] && break
      sleep 0.05
    done
    if [ -n "$xw" ]; then SERVER_PIDS+=("$xw"); fi
  fi
}

start_xvfb() {
  local size=$1 dir=$2 i
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  PIDS+=($!)
  SERVER_PIDS=($!)
  for i in $(seq 1 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  SESSION=(HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" DISPLAY=":$(head -n 1 "$dir/display")")
}

run_one() {
  local path=$1 size=$2 rate=$3 round=$4
  local dir=$WORK/$path-$size-$rate-r$round speed=5
  [ "$rate" = 1 ] && speed=0
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  write_store "$dir/config" "$speed"
  chown -R "$USER_ID" "$dir"
  local load
  load=$(cut -d ' ' -f 1 /proc/loadavg)
  case $path in
    wayland) start_sway "$size" "$dir" disable; SESSION+=(QT_QPA_PLATFORM=wayland) ;;
    wayland-qt) start_sway "$size" "$dir" disable; SESSION+=(QT_QPA_PLATFORM=wayland VARNOK_QT_PAINTING=1) ;;
    xwayland) start_sway "$size" "$dir" force; SESSION+=(QT_QPA_PLATFORM=xcb) ;;
    x11) start_xvfb "$size" "$dir"; SESSION+=(QT_QPA_PLATFORM=xcb) ;;
  esac
  "${AS_USER[@]}" "${SESSION[@]}" "$WORK/bin/varnok-puzzle" /s >"$dir/program.log" 2>&1 &
  local pid=$!
  PIDS+=("$pid")
  sleep "$WARMUP"
  local cpu0 server0 sleeps0 t0 cpu1 server1 sleeps1 t1 alive=yes
  t0=$(date +%s%N); cpu0=$(cpu_ns "$pid"); server0=$(cpu_sum "${SERVER_PIDS[@]}"); sleeps0=$(sleeps "$pid")
  sleep "$DURATION"
  t1=$(date +%s%N); cpu1=$(cpu_ns "$pid"); server1=$(cpu_sum "${SERVER_PIDS[@]}"); sleeps1=$(sleeps "$pid")
  kill -0 "$pid" 2>/dev/null || alive=no
  local rss shmem
  rss=$(peak_rss_kb "$pid")
  shmem=$(awk '/^RssShmem/ {print $2}' /proc/"$pid"/status 2>/dev/null || echo 0)
  stop_pid "$pid"
  local p
  for ((p = ${#SERVER_PIDS[@]} - 1; p >= 0; p--)); do stop_pid "${SERVER_PIDS[p]}"; done
  awk -v path="$path" -v size="$size" -v rate="$rate" -v round="$round" -v span=$((t1 - t0)) \
    -v cpu=$((cpu1 - cpu0)) -v server=$((server1 - server0)) -v sl=$((sleeps1 - sleeps0)) \
    -v rss="$rss" -v shmem="$shmem" -v alive="$alive" -v load="$load" 'BEGIN {
      printf "%s %s %s %s cpu=%.3f server=%.3f total=%.3f wakeups=%.1f rss_mb=%.1f shmem_mb=%.1f alive=%s load=%s\n",
        path, size, rate, round, cpu / span * 100, server / span * 100, (cpu + server) / span * 100,
        sl / (span / 1e9), rss / 1024, shmem / 1024, alive, load
    }' | tee -a "$RESULTS"
  [ "$alive" = yes ] || { echo "  the saver ended early; its log:" >&2; cat "$dir/program.log" >&2; }
}

echo "Machine: $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), $(nproc) cores, load $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "Runs: $PATHS, sizes $SIZES, rates $RATES, $OUTPUTS output(s), $ROUNDS round(s), ${WARMUP}s warm-up, ${DURATION}s measured"
for round in $(seq 1 "$ROUNDS"); do
  for size in $SIZES; do
    for rate in $RATES; do
      for path in $PATHS; do run_one "$path" "$size" "$rate" "$round"; done
    done
  done
done
echo "Load after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo
# Medians over the rounds, and the ratio to the X11 path of the same size and rate.
awk '
  function field(line, name,   a, i, n, kv) {
    n = split(line, a, " ")
    for (i = 5; i <= n; i++) { split(a[i], kv, "="); if (kv[1] == name) return kv[2] }
    return ""
  }
  function median(list,   n, i, j, v, arr) {
    n = split(list, arr, " ")
    for (i = 2; i <= n; i++) { v = arr[i] + 0; j = i - 1; while (j > 0 && arr[j] + 0 > v) { arr[j+1] = arr[j]; j-- } arr[j+1] = v }
    return n == 0 ? "" : n % 2 ? arr[(n+1)/2] : (arr[n/2] + arr[n/2+1]) / 2
  }
  {
    key = $1 " " $2 " " $3
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    split("cpu server total wakeups rss_mb shmem_mb", names, " ")
    for (m in names) vals[key, names[m]] = vals[key, names[m]] " " field($0, names[m])
  }
  END {
    printf "%-10s %-10s %4s %8s %8s %8s %9s %8s %8s %8s\n", "path", "screen", "st/s", "saver%", "server%", "total%", "x X11", "wakeups", "RSS MB", "shm MB"
    for (i = 1; i <= n; i++) {
      split(order[i], k, " ")
      total = median(vals[order[i], "total"])
      x11 = median(vals["x11 " k[2] " " k[3], "total"])
      printf "%-10s %-10s %4s %8.3f %8.3f %8.3f %9s %8.1f %8.1f %8.1f\n", k[1], k[2], k[3],
        median(vals[order[i], "cpu"]), median(vals[order[i], "server"]), total,
        (x11 > 0 ? sprintf("%.2f", total / x11) : "-"), median(vals[order[i], "wakeups"]),
        median(vals[order[i], "rss_mb"]), median(vals[order[i], "shmem_mb"])
    }
  }' "$RESULTS"
if grep -q 'alive=no' "$RESULTS"; then echo "Some run ended early: see above."; exit 1; fi
