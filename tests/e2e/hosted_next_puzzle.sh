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
  import -window root "$E2E_TMP/shot.png" || return 1
  convert "$E2E_TMP/shot.png" -fill white +opaque black -bordercolor black -border 1 \
    -format '%@' info: 2>/dev/null
}
# Whether a board-sized box shows, the same in two screenshots in a row (a board half
# drawn is not taken for one at another place); BOX is what shows.
BOX=
board_shown() {
  local before
  BOX=$(board_box) || return 1
  before=$BOX
  BOX=$(board_box) || return 1
  [ "$BOX" = "$before" ] || return 1
  case $BOX in 3[0-9][0-9]x4[0-9][0-9]+*) ;; *) return 1 ;; esac
}
wait_until 30 board_shown || fail "no board: $BOX"
first=$BOX
echo "first board: $first"

# The whole picture, then a board elsewhere: about 16 s are needed, so a deadline of 90 s
# leaves a slow machine's timers room.
started=$(date +%s)
next_board_shown() { board_shown && [ "$BOX" != "$first" ]; }
wait_until 90 next_board_shown || fail "no next puzzle after the first one was solved: $BOX"
echo "board after $(($(date +%s) - started)) s: $BOX"
kill -0 "$PID" || fail "the program ended: $(cat "$E2E_TMP/stderr")"
echo "PASS"
