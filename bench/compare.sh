#!/usr/bin/env bash
# Measures the saver (varnok-puzzle /s) beside a peer screen saver, XScreenSaver's slidescreen,
# at the same move rate, each run on a fresh private Xvfb, alternating the two, and
# prints the figures, our/peer ratios and the targets.
#
#   bash bench/compare.sh
#
# Settings (environment):
#   SSAVER=path      measure this binary instead of building one into BENCH_BUILD
#   BENCH_BUILD=dir  build folder (default: build-bench at the top of the repository)
#   SIZES="1920x1080 1024x768"   screen sizes
#   RATES="25 1"     steps a second (25 = Speed 5, 1 = Speed 0)
#   ROUNDS=1         repetitions of the whole set; figures are the median of the rounds
#   WARMUP=2 DURATION=20   seconds of warm-up after exec, seconds measured
#   ONLY=peer|ours   run one side only (to debug the harness)
#   MODE=hosted      measure ours in hosted mode (varnok-puzzle -root, drawing in a window
#                    over the whole root window, as XScreenSaver runs it) instead of /s
#   MODE=scale       ours at a desktop scale of 2 (Xft.dpi 192, the X path, twice-sized
#                    artwork) in the "ours" column beside ours at scale 1 in the "peer"
#                    column, on 3840x2160 unless SIZES says otherwise; targets: CPU at
#                    most 1.5x, peak RSS at most 40 MB
#   MODE=wayland     measure ours in a Wayland session (headless sway) beside the X11 path:
#                    runs bench/wayland.sh, which has settings of its own
#   KEEP=dir         keep the raw damage logs and per-run figures in this folder
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH_BUILD=${BENCH_BUILD:-$ROOT/build-bench}
SIZES_SET=${SIZES:-}
SIZES=${SIZES:-"1920x1080 1024x768"}
RATES=${RATES:-"25 1"}
ROUNDS=${ROUNDS:-1}
WARMUP=${WARMUP:-2}
DURATION=${DURATION:-20}
ONLY=${ONLY:-}
MODE=${MODE:-saver}
case $MODE in
  wayland) exec bash "$ROOT/bench/wayland.sh" ;;
  saver) OURS_ARGS=(/s) ;;
  hosted) OURS_ARGS=(-root) ;;
  scale) OURS_ARGS=(/s); SIZES=${SIZES_SET:-3840x2160} ;;
  *) echo "MODE is saver, hosted, scale or wayland, not $MODE" >&2; exit 2 ;;
esac
PEER_DIR=/usr/libexec/xscreensaver
# Pixels that must be lit (not black) before a run counts as showing its first complete
# picture: for ours about two thirds of the board's tiles (the board is 360 x 460 with
# one black hole and black separators), for the peer 60 % of the screen.
OURS_LIT=${OURS_LIT:-100000}
PEER_LIT_PERCENT=60

source "$ROOT/bench/lib.sh"
if [ "$ONLY" != peer ] || [ "$MODE" = scale ]; then build_saver; fi
trap cleanup EXIT
RESULTS=$WORK/results.txt
: >"$RESULTS"

# --- helpers -------------------------------------------------------------------------

# Starts Xvfb on a display number it picks itself; sets XVFB_PID and DISPLAY.
start_xvfb() {
  local size=$1 dir=$2 i
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  PIDS+=("$XVFB_PID")
  for i in $(seq 1 200); do
    if [ -s "$dir/display" ]; then
      export DISPLAY=":$(head -n 1 "$dir/display")"
      return 0
    fi
    sleep 0.05
  done
  echo "Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
}

# A picture for the peer that fills the screen and has no black pixel.
make_peer_home() {
  local size=$1 home=$WORK/peer-home-$size
  if [ ! -d "$home" ]; then
    mkdir -p "$home/pictures"
    convert -size "$size" gradient:'#3060c0-#f0c040' -swirl 120 "$home/pictures/picture.png"
    cat >"$home/.xscreensaver" <<EOF
grabDesktopImages: False
grabVideoFrames: False
chooseRandomImages: True
imageDirectory: $home/pictures
EOF
  fi
  echo "$home"
}

# Reads a damage log and prints: first-picture ms after exec, steps a second drawn in
# the measured interval, median and 99th percentile of |period - (delay + drawing)| in
# ms, periods used, periods left out. Events closer than 3 ms belong to one step; the
# period of step i is start(i) - start(i-1), its drawing end(i-1) - start(i-1), so the
# error is |start(i) - end(i-1) - delay|. Periods longer than 1.5 delays (pauses between
# pictures, steps that draw nothing) and shorter than half a delay are left out.
analyse_damage() {
  local file=$1 delay_ms=$2
  awk -v delay="$delay_ms" '
    $1 == "exec" { exec_t = $2 }
    $1 == "complete" { first = $2 }
    $1 == "mark" { if (!m1) m1 = $2; else if (!m2) m2 = $2 }
    $1 == "d" && m1 && !m2 {
      t = $2
      if (n == 0 || t - bend[n] > 3e6) { n++; bstart[n] = t }
      bend[n] = t
    }
    END {
      first_ms = first ? (first - exec_t) / 1e6 : -1
      k = 0; left = 0
      for (i = 2; i <= n; i++) {
        p = (bstart[i] - bstart[i-1]) / 1e6
        if (p > 1.5 * delay || p < 0.5 * delay) { left++; continue }
        e = (bstart[i] - bend[i-1]) / 1e6 - delay
        err[++k] = e < 0 ? -e : e
      }
      # sort (insertion; a few hundred values)
      for (i = 2; i <= k; i++) { v = err[i]; j = i - 1; while (j > 0 && err[j] > v) { err[j+1] = err[j]; j-- } err[j+1] = v }
      med = k ? (k % 2 ? err[(k+1)/2] : (err[k/2] + err[k/2+1]) / 2) : -1
      idx = int(0.99 * k + 0.999999); if (idx < 1) idx = 1
      p99 = k ? err[idx] : -1
      span = (m2 - m1) / 1e9
      printf "%.1f %.2f %.3f %.3f %d %d\n", first_ms, (span > 0 ? n / span : 0), med, p99, k, left
    }' "$file"
}

# One run: program (ours|peer), screen size, steps a second, round number.
run_one() {
  local who=$1 size=$2 rate=$3 round=$4
  local label=$who
  local dir=$WORK/$who-$size-$rate-r$round
  mkdir -p "$dir"
  local width=${size%x*} height=${size#*x}
  local delay_ms=$((1000 / rate)) lit command=()
  local load_before
  load_before=$(cut -d ' ' -f 1 /proc/loadavg)
  start_xvfb "$size" "$dir"
  if [ "$MODE" = scale ]; then
    # Both columns are ours: at the desktop scale of 2 ("ours") and of 1 ("peer").
    local dpi=96
    [ "$who" = ours ] && dpi=192
    echo "Xft.dpi: $dpi" | xrdb -merge
    who=ours
  fi
  if [ "$who" = ours ]; then
    local speed=5
    [ "$rate" = 1 ] && speed=0
    write_store "$dir/config" "$speed"
    mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"
    lit=$OURS_LIT
    command=(env XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" "$SSAVER" "${OURS_ARGS[@]}")
  else
    local home
    home=$(make_peer_home "$size")
    lit=$((width * height * PEER_LIT_PERCENT / 100))
    command=(env HOME="$home" PATH="$PEER_DIR:$PATH" slidescreen -root --increment 72 --delay 0
      --delay2 $((delay_ms * 1000)) --grid-size 68 --ibw 4)
  fi
  "$MONITOR" -o "$dir/damage.txt" -a "$lit" -t $((WARMUP * 1000)) -- "${command[@]}" >"$dir/program.log" 2>&1 &
  local monitor=$!
  PIDS+=("$monitor")
  local pid="" i
  for i in $(seq 1 100); do
    pid=$(awk '$1 == "exec" {print $3}' "$dir/damage.txt" 2>/dev/null || true)
    [ -n "$pid" ] && break
    sleep 0.02
  done
  [ -n "$pid" ] || { echo "monitor did not start $who" >&2; cat "$dir/program.log" >&2; exit 1; }
  PIDS+=("$pid")

  sleep "$WARMUP"
  kill -USR1 "$monitor"
  local cpu0 x0 sleeps0
  cpu0=$(cpu_ns "$pid"); x0=$(cpu_ns "$XVFB_PID"); sleeps0=$(sleeps "$pid")
  sleep "$DURATION"
  kill -USR1 "$monitor"
  local cpu1 x1 sleeps1 alive=yes
  cpu1=$(cpu_ns "$pid"); x1=$(cpu_ns "$XVFB_PID"); sleeps1=$(sleeps "$pid")
  kill -0 "$pid" 2>/dev/null || alive=no
  local rss
  rss=$(peak_rss_kb "$pid")
  stop_pid "$pid"
  stop_pid "$monitor"
  stop_pid "$XVFB_PID"

  local marks
  marks=$(awk '$1 == "mark" {print $2}' "$dir/damage.txt" | tr '\n' ' ')
  local span_ns
  span_ns=$(echo "$marks" | awk '{print $2 - $1}')
  read -r first steps err_med err_p99 used left < <(analyse_damage "$dir/damage.txt" "$delay_ms")
  local errors=0
  if [ "$who" = ours ] && [ -s "$dir/program.log" ]; then errors=$(wc -l <"$dir/program.log"); fi
  awk -v who="$label" -v size="$size" -v rate="$rate" -v round="$round" -v span="$span_ns" \
    -v cpu=$((cpu1 - cpu0)) -v x=$((x1 - x0)) -v sl=$((sleeps1 - sleeps0)) -v rss="$rss" \
    -v first="$first" -v steps="$steps" -v med="$err_med" -v p99="$err_p99" -v used="$used" \
    -v left="$left" -v alive="$alive" -v errors="$errors" -v load="$load_before" 'BEGIN {
      if (span <= 0) span = 1
      printf "%s %s %s %s cpu=%.3f xcpu=%.3f total=%.3f step_us=%.0f wakeups=%.1f rss_mb=%.1f first_ms=%s steps=%s err_med=%s err_p99=%s periods=%s left_out=%s alive=%s error_lines=%s load=%s\n",
        who, size, rate, round, cpu / span * 100, x / span * 100, (cpu + x) / span * 100,
        (steps > 0 ? (cpu + x) / 1000 / (steps * span / 1e9) : 0),
        sl / (span / 1e9), rss / 1024, first, steps, med, p99, used, left, alive, errors, load
    }' | tee -a "$RESULTS"
  if [ "$alive" = no ]; then echo "  $who ended before the end of the run; its log:" >&2; cat "$dir/program.log" >&2; fi
}

# --- the runs --------------------------------------------------------------------------

echo "Machine: $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), $(nproc) cores, kernel $(uname -r)"
echo "Load before: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "Runs: ours in $MODE mode, sizes $SIZES, rates $RATES steps/s, $ROUNDS round(s), ${WARMUP}s warm-up, ${DURATION}s measured"
sides=(ours peer)
[ -n "$ONLY" ] && sides=("$ONLY")
config=0
for round in $(seq 1 "$ROUNDS"); do
  for size in $SIZES; do
    for rate in $RATES; do
      order=("${sides[@]}")
      if [ ${#sides[@]} -eq 2 ] && [ $(((round + config) % 2)) -eq 0 ]; then order=(peer ours); fi
      for who in "${order[@]}"; do run_one "$who" "$size" "$rate" "$round"; done
      config=$((config + 1))
    done
  done
done
echo "Load after: $(cut -d ' ' -f 1-3 /proc/loadavg)"

# --- the table -------------------------------------------------------------------------

echo
awk -v sizes="$SIZES" -v rates="$RATES" -v mode="$MODE" '
  function field(line, name,   a, i, n, kv) {
    n = split(line, a, " ")
    for (i = 5; i <= n; i++) { split(a[i], kv, "="); if (kv[1] == name) return kv[2] }
    return ""
  }
  function median(key,   n, i, j, v, arr, s) {
    n = split(vals[key], arr, " ")
    for (i = 2; i <= n; i++) { v = arr[i] + 0; j = i - 1; while (j > 0 && arr[j] + 0 > v) { arr[j+1] = arr[j]; j-- } arr[j+1] = v }
    if (n == 0) return ""
    return n % 2 ? arr[(n+1)/2] : (arr[n/2] + arr[n/2+1]) / 2
  }
  {
    split("cpu xcpu total step_us wakeups rss_mb first_ms steps err_med err_p99", names, " ")
    for (m in names) {
      key = $1 SUBSEP $2 SUBSEP $3 SUBSEP names[m]
      vals[key] = (vals[key] == "" ? "" : vals[key] " ") field($0, names[m])
    }
  }
  function number(v) {
    if (v == "") return "-"
    v += 0
    return v >= 100 || v <= -100 ? sprintf("%.0f", v) : v >= 10 || v <= -10 ? sprintf("%.1f", v) : sprintf("%.3f", v)
  }
  function row(label, size, rate, metric, target, kind,   o, p, ratio, verdict) {
    o = median("ours" SUBSEP size SUBSEP rate SUBSEP metric)
    p = median("peer" SUBSEP size SUBSEP rate SUBSEP metric)
    ratio = (o != "" && p != "" && p + 0 > 0) ? sprintf("%.2f", o / p) : "-"
    verdict = ""
    if (o != "" && kind == "ratio") verdict = (p != "" && o + 0 <= target * p) ? "pass" : "MISS"
    if (verdict == "pass" && kind == "ratio" && target == 1 && o + 0 <= 0.5 * p) verdict = "pass, aim of half met"
    if (o != "" && kind == "max") verdict = (o + 0 >= 0 && o + 0 <= target) ? "pass" : "MISS"
    if (o != "" && kind == "faster") verdict = (p != "" && o + 0 >= 0 && (p + 0 < 0 || o + 0 < p + 0)) ? "pass" : "MISS"
    printf "%-34s %-10s %4s %10s %10s %7s  %-22s %s\n", label, size, rate, number(o), number(p), ratio,
      (kind == "ratio" ? "ours <= " target " x peer" : kind == "max" ? "ours <= " target : kind == "faster" ? "ours < peer" : ""), verdict
  }
  END {
    printf "%-34s %-10s %4s %10s %10s %7s  %-22s %s\n", "figure", "screen", "st/s", "ours", "peer", "ratio", "target", ""
    ns = split(sizes, S, " "); nr = split(rates, R, " ")
    for (i = 1; i <= ns; i++) for (j = 1; j <= nr; j++) {
      s = S[i]; r = R[j]
      row("CPU % of a core, saver", s, r, "cpu")
      row("CPU % of a core, X server", s, r, "xcpu")
      if (mode == "scale") row("CPU %, saver + X server", s, r, "total", 1.5, "ratio")
      else if (r + 0 >= 25) row("CPU %, saver + X server", s, r, "total", 1, "ratio")
      else row("CPU %, saver + X server", s, r, "total", 0.1, "ratio")
      row("CPU us a drawn step, saver + X", s, r, "step_us")
      row("wake-ups a second (saver)", s, r, "wakeups")
      row("steps a second drawn", s, r, "steps")
      row("step period error median, ms", s, r, "err_med", 1, "max")
      row("step period error p99, ms", s, r, "err_p99", 5, "max")
      row("first complete picture, ms", s, r, "first_ms", 0, "faster")
      row("peak RSS, MB", s, r, "rss_mb", 40, "max")
    }
  }' "$RESULTS"
echo
echo "CPU targets also aim for half of the peer at 25 steps/s. Per-run figures are above the table."
if grep -q 'alive=no' "$RESULTS"; then echo "Some program ended early: see above."; exit 1; fi
if grep '^ours' "$RESULTS" | grep -qv 'error_lines=0'; then echo "Our saver wrote to stdout/stderr during a run."; fi
