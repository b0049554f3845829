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
