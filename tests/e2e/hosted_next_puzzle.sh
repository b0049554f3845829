#!/usr/bin/env bash
# The hosted mode goes on after a puzzle: once the board is solved and the pause on the
# finished picture is over, the next puzzle starts at a new place with the next picture
# (at speed 5 one puzzle takes about 12 s of steps and a 4 s pause).
# Use: hosted_next_puzzle.sh <path-of-the-program>   (HOST_WINDOW: the host_window helper)

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1
HOST=${HOST_WINDOW:-$(dirname "$PROGRAM")/tests/host_window}
[ -x "$HOST" ] || fail "no host_window helper at $HOST"

start_xvfb 1024x768
coproc HOSTPROC { "$HOST" 0 0 1024 768; }
E2E_PIDS+=("$HOSTPROC_PID")
read -r WINDOW <&"${HOSTPROC[0]}" || fail "host_window did not start"

"$PROGRAM" -window-id "$WINDOW" -speed 5 2>"$E2E_TMP/stderr" &
PID=$!
E2E_PIDS+=("$PID")

# Bounding box of what is not black: the board.
board_box() {
  import -window root "$E2E_TMP/shot.png"
  convert "$E2E_TMP/shot.png" -fill white +opaque black -bordercolor black -border 1 \
    -format '%@' info: 2>/dev/null
}
first=
for i in $(seq 1 50); do
  first=$(board_box)
  case $first in 3[0-9][0-9]x4[0-9][0-9]+*) break ;; esac
  sleep 0.2
done
echo "first board: $first"
case $first in 3[0-9][0-9]x4[0-9][0-9]+*) ;; *) fail "no board: $first" ;; esac

# The whole picture, then a board elsewhere: within 40 s (about 16 s are needed).
for i in $(seq 1 80); do
  sleep 0.5
  now=$(board_box)
  case $now in 3[0-9][0-9]x4[0-9][0-9]+*) [ "$now" != "$first" ] && break ;; esac
done
echo "board after $((i / 2)) s: $now"
[ "$now" != "$first" ] || fail "no next puzzle after the first one was solved"
kill -0 "$PID" || fail "the program ended: $(cat "$E2E_TMP/stderr")"
echo "PASS"
