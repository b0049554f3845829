#!/usr/bin/env bash
# The hosted mode given a window that is no window to draw in: a host window destroyed
# at any moment of the program's start, and a pixmap's id. The program ends with exit 0
# (the destruction was seen) or exit 2 and one line on stderr (the host was gone or no
# window when it looked), and never maps a window of its own at the top level.
# Use: hosted_window_gone.sh <path-of-the-program>   (HOST_WINDOW: the host_window helper)

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1
HOST=${HOST_WINDOW:-$(dirname "$PROGRAM")/tests/host_window}
[ -x "$HOST" ] || fail "no host_window helper at $HOST"

start_xvfb 1024x768

# Every window mapped as a child of the root, as the X server reports it.
xev -root -event substructure >"$E2E_TMP/maps.log" 2>&1 &
E2E_PIDS+=($!)
HOST_IDS=()

# Makes a host window; WINDOW is its id, HOST_IN and HOST_OUT its input and output.
make_host_window() {
  coproc HOSTPROC { "$HOST" 100 100 400 300; }
  E2E_PIDS+=("$HOSTPROC_PID")
  read -r WINDOW <&"${HOSTPROC[0]}" || fail "host_window did not start"
  HOST_IN=${HOSTPROC[1]}
  HOST_OUT=${HOSTPROC[0]}
  HOST_IDS+=("$(printf '0x%x' "$WINDOW")")
}
host_command() {
  echo "$*" >&"$HOST_IN"
  read -r ANSWER <&"$HOST_OUT"
}
end_host_window() {
  exec {HOST_IN}>&-
  wait "$HOSTPROC_PID" 2>/dev/null || true
}

# Maps a host window and waits until xev has reported it: xev then watches, and has
# reported every map before this one (the X server sends them in order). xev may not
# watch yet when the first is mapped: another is made every 2 s, for up to 30 s.
xev_reported_map() { grep -A 1 "^MapNotify" "$E2E_TMP/maps.log" | grep -q "window $1,"; }
xev_sync() {
  local deadline=$(($(date +%s%N) + 30000000000)) seen=0
  while [ "$seen" = 0 ] && [ "$(date +%s%N)" -lt "$deadline" ]; do
    make_host_window
    wait_until 2 xev_reported_map "${HOST_IDS[-1]}" && seen=1
    end_host_window
  done
  [ "$seen" = 1 ] || fail "xev did not report a window mapped at the top level in 30 s"
}
xev_sync

# The run ended with 0, or with 2 and exactly one line on stderr.
check_ending() {
  wait_exit "$1" 30 >/dev/null || fail "$2: still running 30 s later"
  local lines
  lines=$(wc -l <"$E2E_TMP/stderr")
  case $EXIT_CODE in
    0) ;;
    2) [ "$lines" = 1 ] || fail "$2: exit 2 with $lines lines on stderr: $(cat "$E2E_TMP/stderr")" ;;
    *) fail "$2: exit code $EXIT_CODE: $(cat "$E2E_TMP/stderr")" ;;
  esac
}

# ---- the host window destroyed at each moment of the first half second ---------------
zero=0
two=0
for delay in $(seq 0 0.02 0.5); do
  make_host_window
  "$PROGRAM" -window-id "$WINDOW" 2>"$E2E_TMP/stderr" &
  pid=$!
  E2E_PIDS+=("$pid")
  sleep "$delay"
  host_command destroy
  check_ending "$pid" "destroyed after ${delay} s"
  if [ "$EXIT_CODE" = 0 ]; then zero=$((zero + 1)); else two=$((two + 1)); fi
  end_host_window
done
echo "host destroyed at start: $zero runs saw it go (exit 0), $two found it gone (exit 2)"

# ---- a pixmap's id in place of a window -------------------------------------------------
make_host_window
host_command pixmap
pixmap=$ANSWER
"$PROGRAM" -window-id "$pixmap" 2>"$E2E_TMP/stderr" &
pid=$!
E2E_PIDS+=("$pid")
check_ending "$pid" "a pixmap"
[ "$EXIT_CODE" = 2 ] || fail "a pixmap was taken as the window (exit code $EXIT_CODE)"
end_host_window

# ---- no window but the hosts was ever mapped at the top level ----------------------------
xev_sync
mapped=$(awk '/^MapNotify/ { on = 1; next } on && /window 0x/ {
    for (i = 1; i <= NF; i++) if ($i == "window") { w = $(i + 1); sub(/,$/, "", w); print w }
    on = 0 }' "$E2E_TMP/maps.log" | sort -u)
for id in $mapped; do
  known=0
  for host in "${HOST_IDS[@]}"; do [ "$id" = "$host" ] && known=1; done
  [ "$known" = 1 ] || fail "a window of its own was mapped at the top level: $id"
done
echo "PASS"
