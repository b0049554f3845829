#!/usr/bin/env bash
# The hosted mode in a plain window that the test makes, on a white screen: the whole
# board is drawn scaled inside the window and nothing outside it, at desktop scales 1.5,
# 2 and 1 (a 474 x 266 preview pane, then 400 x 300), the board moves,
# a smaller window is followed, SIGTERM ends it at once with exit 0, so does the
# window's destruction, and a lost X server ends it without a crash.
# Use: hosted_window.sh <path-of-the-program>   (HOST_WINDOW: the host_window helper)

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1
HOST=${HOST_WINDOW:-$(dirname "$PROGRAM")/tests/host_window}
[ -x "$HOST" ] || fail "no host_window helper at $HOST"

start_xvfb 1024x768
xsetroot -solid white

# Makes the host window at $1,$2 of $3 x $4; WINDOW is its id, HOST_IN its input.
make_host_window() {
  if [ -n "${HOSTPROC_PID:-}" ]; then  # the previous one ends at the end of its input
    exec {HOST_IN}>&-
    wait "$HOSTPROC_PID" 2>/dev/null || true
  fi
  coproc HOSTPROC { "$HOST" "$@"; }
  E2E_PIDS+=("$HOSTPROC_PID")
  read -r WINDOW <&"${HOSTPROC[0]}" || fail "host_window did not start"
  HOST_IN=${HOSTPROC[1]}
  HOST_OUT=${HOSTPROC[0]}
}
host_command() {
  echo "$*" >&"$HOST_IN"
  local answer
  read -r answer <&"$HOST_OUT"
}

# Starts the program in the host window and waits until its own window is inside it.
start_hosted() {
  "$PROGRAM" -window-id "$WINDOW" "$@" 2>"$E2E_TMP/stderr" &
  HOSTED_PID=$!
  E2E_PIDS+=("$HOSTED_PID")
  local i
  for i in $(seq 1 100); do
    xwininfo -id "$WINDOW" -children 2>/dev/null | grep -q '^ *[1-9][0-9]* child' && return 0
    kill -0 "$HOSTED_PID" 2>/dev/null || fail "the program ended at start: $(cat "$E2E_TMP/stderr")"
    sleep 0.1
  done
  fail "no window of the program inside the host window"
}

# Bounding box "WxH+X+Y" of what is not black inside the area $2 ("WxH+X+Y") of
# screenshot $1, relative to the area.
lit_box() {
  convert "$1" -crop "$2" +repage -fill white +opaque black -bordercolor black -border 1 \
    -format '%@' info: | awk -F'[x+]' '{ printf "%dx%d+%d+%d", $1, $2, $3 - 1, $4 - 1 }'
}

# Fraction of the screenshot $1 that is not white once the area $2 is painted white.
outside_not_white() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$2"
  convert "$1" -fill white -draw "rectangle $x,$y,$((x + w - 1)),$((y + h - 1))" \
    -fill black +opaque white -format '%[fx:1-mean]' info:
}

# Waits until the board shows inside the area $1; SHOT is the screenshot, BOX the board.
wait_for_board() {
  local i
  for i in $(seq 1 100); do
    import -window root "$E2E_TMP/shot.png"
    BOX=$(lit_box "$E2E_TMP/shot.png" "$1")
    case $BOX in 0x0* | -*) ;; *) return 0 ;; esac
    sleep 0.1
  done
  fail "no board inside $1"
}

# Whether the board box $BOX lies wholly inside an area of $1 x $2, whole and scaled to
# fit it; WHY says what is wrong when not.
board_inside() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$BOX"
  WHY=
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$1" ] && [ $((y + h)) -le "$2" ] ||
    WHY="board $BOX not wholly inside $1x$2"
  # Scaled, not cut: the picture fills most of the height the window allows.
  [ -n "$WHY" ] || [ "$h" -ge $(( $2 * 9 / 10 )) ] || WHY="board $BOX is not scaled to the window's height $2"
  # Whole: as wide for its height as the board is (358 x 458 between its borders), not a
  # part of a larger board cut by the window.
  [ -n "$WHY" ] || awk -v w="$w" -v h="$h" 'BEGIN { r = w / h; exit !(r > 0.74 && r < 0.82) }' ||
    WHY="board $BOX is not the whole board"
  [ -z "$WHY" ]
}

# Waits until the screen shows the board wholly inside the area $3 of $1 x $2, scaled to
# fit it, and nothing of ours outside it; the screenshot is left in $4, the board in BOX.
wait_board_inside() {
  local until=$((SECONDS + 10))
  while :; do
    import -window root "$4"
    BOX=$(lit_box "$4" "$3")
    if board_inside "$1" "$2"; then
      [ "$(outside_not_white "$4" "$3")" = 0 ] && break
      WHY="something drawn outside the window"
    fi
    [ "$SECONDS" -lt "$until" ] || fail "$WHY"
    sleep 0.1
  done
  echo "board in $1x$2: $BOX"
}

# ---- the board scaled into the window at each desktop scale, nothing drawn outside ----
# The host's size is in device pixels at every Xft.dpi: a preview pane of 474 x 266 holds
# 237 x 133 logical pixels at 192, 316 x 177.3 at 144; the window must cover it all.
# Rows: Xft.dpi, the host's size.
for row in "144 474x266" "192 474x266" "96 400x300"; do
  read -r dpi size <<<"$row"
  echo "--- Xft.dpi $dpi, $size"
  echo "Xft.dpi: $dpi" | xrdb -merge
  make_host_window 100 100 "${size%x*}" "${size#*x}"
  start_hosted -speed 5
  AREA=$size+100+100
  wait_board_inside "${size%x*}" "${size#*x}" "$AREA" "$E2E_TMP/first.png"
  blue=$(convert "$E2E_TMP/first.png" -crop "$AREA" +repage -fill black +opaque '#000040' \
    -fill white -opaque '#000040' -format '%[fx:mean]' info:)
  [ "$blue" = 0 ] || fail "the window's own background still shows ($blue)"
  [ -z "${KEEP_SHOTS:-}" ] || cp "$E2E_TMP/first.png" "$KEEP_SHOTS/hosted-$dpi-$size.png"
  [ "$dpi" = 96 ] && break  # the rest of the test runs on in this window
  # A smaller pane: the new size is in device pixels too.
  host_command resize 300 200
  wait_board_inside 300 200 300x200+100+100 "$E2E_TMP/small.png"
  kill -TERM "$HOSTED_PID"
  wait_exit "$HOSTED_PID" 5 >/dev/null || fail "still running after SIGTERM"
done
# On X11 the X server draws the board and the black: no backing store in shared memory.
grep -qE '^RssShmem:\s+0 kB' "/proc/$HOSTED_PID/status" ||
  fail "the hosted window paints through a backing store: $(grep RssShmem "/proc/$HOSTED_PID/status")"
board_moved() {
  import -window root "$E2E_TMP/second.png"
  [ "$(differing_pixels "$E2E_TMP/first.png" "$E2E_TMP/second.png" -crop "$AREA")" -gt 0 ]
}
wait_until 30 board_moved || fail "the board does not move"

# No window of ours at the top level: every window it made is inside the host's.
pid_windows=$(xwininfo -root -children | awk '/^ +0x/ { print $1 }' | while read -r id; do
  if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $HOSTED_PID\$"; then echo "$id"; fi
done)
[ -z "$pid_windows" ] || fail "top-level windows of the hosted program: $pid_windows"

# ---- the window shrinks to 300 x 200 (a preview pane): the board follows ---------------
host_command resize 300 200
wait_board_inside 300 200 300x200+100+100 "$E2E_TMP/small.png"
[ -z "${KEEP_SHOTS:-}" ] || cp "$E2E_TMP/small.png" "$KEEP_SHOTS/hosted-300x200.png"

# ---- SIGTERM ends it at once with exit 0 ------------------------------------------------
start=$(date +%s%N)
kill -TERM "$HOSTED_PID"
while kill -0 "$HOSTED_PID" 2>/dev/null && [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 5000 ]; do
  sleep 0.005
done
took=$(( ($(date +%s%N) - start) / 1000000 ))
wait_exit "$HOSTED_PID" 1 >/dev/null || fail "still running after SIGTERM"
echo "SIGTERM to exit: ${took} ms, exit code $EXIT_CODE"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after SIGTERM: $(cat "$E2E_TMP/stderr")"
[ ! -s "$E2E_TMP/stderr" ] || fail "stderr: $(cat "$E2E_TMP/stderr")"
[ ! -e "$XDG_CONFIG_HOME/varnok-puzzle" ] || fail "the hosted mode wrote to the store"

# ---- the window is destroyed: it ends with exit 0 ----------------------------------------
start_hosted -size 4
wait_for_board 300x200+100+100
host_command destroy
wait_exit "$HOSTED_PID" 5 >/dev/null || fail "still running after its window was destroyed"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the window went: $(cat "$E2E_TMP/stderr")"

# ---- the X server goes away: it ends without a crash or core file -------------------------
make_host_window 0 0 400 300
start_hosted
wait_for_board 400x300+0+0
kill "${E2E_PIDS[0]}"  # the X server
wait_exit "$HOSTED_PID" 10 >/dev/null || fail "still running after the X server went"
echo "after the X server went: exit code $EXIT_CODE"
[ "$EXIT_CODE" -lt 128 ] || fail "killed by a signal ($EXIT_CODE): $(cat "$E2E_TMP/stderr")"
echo "PASS"
