# Shared by the benchmark scripts: installs what they need, builds the saver and the
# damage monitor, and stops what a script started. Source it after setting ROOT and
# BENCH_BUILD.

bash "$ROOT/bench/setup.sh"

# Builds the program varnok-puzzle (target ssaver; Release, no tests) into $BENCH_BUILD
# unless SSAVER already names one.
build_saver() {
  [ -z "${SSAVER:-}" ] || return 0
  echo "Building varnok-puzzle (Release) in $BENCH_BUILD ..."
  mkdir -p "$BENCH_BUILD"
  if ! { cmake -S "$ROOT" -B "$BENCH_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
         cmake --build "$BENCH_BUILD" --target ssaver; } >"$BENCH_BUILD/bench-build.log" 2>&1; then
    echo "The build failed; the end of $BENCH_BUILD/bench-build.log:" >&2
    tail -n 30 "$BENCH_BUILD/bench-build.log" >&2
    exit 1
  fi
  SSAVER=$BENCH_BUILD/varnok-puzzle
}

MONITOR=$BENCH_BUILD/bench/damage_monitor
mkdir -p "$(dirname "$MONITOR")"
if [ ! -x "$MONITOR" ] || [ "$ROOT/bench/damage_monitor.c" -nt "$MONITOR" ]; then
  cc -O2 -Wall -Wextra -o "$MONITOR" "$ROOT/bench/damage_monitor.c" -lXdamage -lXfixes -lX11
fi

WORK=$(mktemp -d)
PIDS=()
# Stops what was started, the newest first, so a program ends before its X server.
cleanup() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do wait "${PIDS[i]}" 2>/dev/null || true; done
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp -r "$WORK"/. "$KEEP"/; fi
  rm -rf "$WORK"
}

# ---- measuring (compare.sh, wayland.sh) ----

# Sum of the on-CPU nanoseconds of every thread of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'; }
# Sum of the voluntary context switches (sleeps) of every thread of a process.
sleeps() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {printf "%d", s}'
}
peak_rss_kb() { awk '/^VmHWM/ {print $2}' /proc/"$1"/status 2>/dev/null || echo 0; }

# Stops one process this script started and forgets it, so that the clean-up at exit
# never signals a number the system may have handed to someone else since.
stop_pid() {
  local pid=$1 i kept=()
  for i in "${PIDS[@]}"; do [ "$i" = "$pid" ] || kept+=("$i"); done
  PIDS=("${kept[@]}")
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

write_store() {
  local config=$1 speed=$2
  mkdir -p "$config/varnok-puzzle"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"Speed"=dword:%08x\r\n\r\n' "$speed" \
    >"$config/varnok-puzzle/registry.reg"
}
