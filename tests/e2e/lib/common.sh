# Shared set-up of the end-to-end tests: a private Xvfb display, a private config
# folder and runtime folder, and clean-up of everything the test started.
# Use: source "$(dirname "$0")/lib/common.sh"; start_xvfb 1024x768; ...

set -euo pipefail

E2E_TMP=$(mktemp -d)
export XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
E2E_PIDS=()

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb with one screen of the given size (e.g. 1024x768) and colour depth (24
# unless given) on a free display number and exports DISPLAY.
start_xvfb() {
  local size=$1 depth=${2:-24} display
  for display in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 "${size}x${depth}" -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    export DISPLAY=":$display"
    local i
    for i in $(seq 1 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.05
    done
    fail "Xvfb did not start on :$display"
  done
  fail "no free X display number"
}

# Writes a registry file into the private config folder. Arguments: value lines
# such as '"Speed"=dword:00000005'.
write_store() {
  mkdir -p "$XDG_CONFIG_HOME/varnok-puzzle"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n'
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf '\r\n'
  } >"$XDG_CONFIG_HOME/varnok-puzzle/registry.reg"
}

store_file() { echo "$XDG_CONFIG_HOME/varnok-puzzle/registry.reg"; }

# Starts the saver (binary $1) with its stderr kept in $E2E_TMP/stderr and waits for
# its window; SAVER_PID is its process.
start_saver() {
  "$1" /s 2>"$E2E_TMP/stderr" &
  SAVER_PID=$!
  E2E_PIDS+=("$SAVER_PID")
  wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
  sleep 0.5
}

# Waits until a window whose name matches $1 is mapped; prints its id.
wait_for_window() {
  local name=$1 i id
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds (default 10) for process $1 to end; prints its exit code and
# leaves it in EXIT_CODE. Call it in this shell, not inside $(...): a subshell cannot
# collect the exit status of its parent's child.
EXIT_CODE=
wait_exit() {
  local pid=$1 limit=${2:-10} i
  for i in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      local code=0
      wait "$pid" || code=$?
      EXIT_CODE=$code
      echo "$code"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

skip() {
  echo "SKIP: $*"
  exit 77
}

# Starts a private PulseAudio server with one null sink in the sounds' own format
# (mono, 16 bits, 44100 Hz), points every audio client of this test at it, and records
# the sink's monitor into file $1 while a silent stream keeps the sink running, so the
# recording keeps real time between sounds. Skips the test when PulseAudio cannot run.
start_sound_recording() {
  local recording=$1 tool i
  for tool in pulseaudio pactl pacat parec sox; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  export HOME="$E2E_TMP/home"
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
  mkdir -p "$HOME"
  # norewinds: when a stream joins, the sink would rewrite what it had already mixed, and
  # the monitor would lose the first milliseconds of the new sound.
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load="module-null-sink sink_name=nullsink format=s16le rate=44100 channels=1 norewinds=1" \
    --load=module-native-protocol-unix >"$E2E_TMP/pulse.log" 2>&1 &
  local pulse=$!
  E2E_PIDS+=("$pulse")
  for i in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pulse" 2>/dev/null || skip "PulseAudio cannot run here: $(tail -n 3 "$E2E_TMP/pulse.log")"
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || skip "PulseAudio did not answer: $(tail -n 3 "$E2E_TMP/pulse.log")"

  local format=(--raw --format=s16le --rate=44100 --channels=1 --latency-msec=20)
  pacat --playback "${format[@]}" /dev/zero 2>"$E2E_TMP/pacat.log" &
  E2E_PIDS+=($!)
  parec -d nullsink.monitor "${format[@]}" >"$recording" 2>"$E2E_TMP/parec.log" &
  SOUND_RECORDER=$!
  E2E_PIDS+=("$SOUND_RECORDER")
  # parec can take a second to start on a busy machine: wait for its first data.
  for i in $(seq 1 100); do
    [ -s "$recording" ] && break
    sleep 0.1
  done
  [ -s "$recording" ] || fail "the recorder got nothing from the monitor"
  sleep 0.3
}

stop_sound_recording() {
  kill -INT "$SOUND_RECORDER"
  wait "$SOUND_RECORDER" 2>/dev/null || true
}

# Analyses a recording (file $1) against the click POSUN and the buzz BLBE of the
# resources folder $2. Prints "buzz N" (BLBE's loud samples), one "click T" for every
# place the click is found whole (all 367 samples in a row: the null sink has the
# sounds' own format, so what it plays is recorded sample for sample), and then the
# remaining stretches of sound as "sound START END LOUD" (samples above -50 dB, gaps
# under 50 ms bridged, as the sink may run short for a moment on a busy machine).
analyse_sounds() {
  local recording=$1 sounds=$2
  samples() { od -An -v -td2 -w2 "$@"; }
  sox "$sounds/POSUN.wav" -t raw - | samples >"$E2E_TMP/click.txt"
  sox "$sounds/BLBE.wav" -t raw - | samples >"$E2E_TMP/buzz.txt"
  samples "$recording" >"$E2E_TMP/heard.txt"
  awk -v loud=100 -v rate=44100 -f "$(dirname "${BASH_SOURCE[0]}")/sounds.awk" \
    "$E2E_TMP/click.txt" "$E2E_TMP/buzz.txt" "$E2E_TMP/heard.txt"
}

# within A B TOLERANCE: |A - B| <= TOLERANCE
within() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { exit !(a - b <= t && b - a <= t) }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a - b }'; }

# The title a window manager shows for window $1: _NET_WM_NAME (xdotool reads only the
# older WM_NAME).
window_title() {
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p'
}

# Waits up to $2 seconds (default 10) for a mapped window whose _NET_WM_NAME is exactly
# $1; prints its id.
wait_for_title() {
  local title=$1 limit=${2:-10} i id
  for i in $(seq 1 $((limit * 10))); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
      if [ "$(window_title "$id")" = "$title" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Whether a mapped window has _NET_WM_NAME $1 right now.
title_shown() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    [ "$(window_title "$id")" = "$1" ] && return 0
  done
  return 1
}
