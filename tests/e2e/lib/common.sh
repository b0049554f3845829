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

# Starts Xvfb with one screen of the given size (e.g. 1024x768) on a free display
# number and exports DISPLAY.
start_xvfb() {
  local size=$1 display
  for display in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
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
