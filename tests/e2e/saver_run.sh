#!/usr/bin/env bash
# The screen saver of the real program on an X server of 1024 x 768: a black screen
# with the board wholly on it, at a place that differs between two runs; the board
# changes while it solves, and no sound output is loaded; two mouse positions over the
# background keep it running and the third ends it with exit code 0 at once, even with
# the store locked by another program; a run that won nothing leaves the store as it
# was, also when another program changed it meanwhile.
# Use: saver_run.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

# Bounding box "WxH+X+Y" of everything on the screen that is not black.
screen_box() {
  import -window root "$E2E_TMP/shot.png"
  convert "$E2E_TMP/shot.png" -format '%@' info:
}

# Starts the saver; sets SAVER_PID and BOX once the board shows.
start_saver() {
  local i
  "$SSAVER" /s 2>"$E2E_TMP/stderr" &
  SAVER_PID=$!
  E2E_PIDS+=("$SAVER_PID")
  wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
  local deadline=$(($(date +%s%N) + 30000000000))
  while true; do
    BOX=$(screen_box)
    case $BOX in 0x0*) ;; *) break ;; esac
    [ "$(date +%s%N)" -lt "$deadline" ] || break
    sleep 0.1
  done
  echo "board: $BOX"
}

# The board is 360 x 460 with a black border and black lines: what is not black lies
# inside its 358 x 458 client area, and the whole box lies on the screen.
check_board_box() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$BOX"
  [ "$w" -ge 250 ] && [ "$w" -le 358 ] && [ "$h" -ge 350 ] && [ "$h" -le 458 ] ||
    fail "no board-sized picture on a black screen: $BOX"
  [ "$x" -ge 1 ] && [ "$y" -ge 1 ] && [ $((x + w)) -le 1023 ] && [ $((y + h)) -le 767 ] ||
    fail "board not wholly on the screen: $BOX"
}

# Whether the screenshot $1 shows a black cell (the hole) in the board at BOX.
shows_hole() {
  local shot=$1 w h x y r c mean
  IFS='x+' read -r w h x y <<<"$BOX"
  for r in 0 1 2 3 4; do
    for c in 0 1 2 3 4; do
      mean=$(convert "$shot" -crop "60x80+$((x + c * 73))+$((y + r * 93))" -format '%[fx:int(mean*255)]' info:)
      [ "$mean" = 0 ] && return 0
    done
  done
  return 1
}

# Waits for the saver to end and sets CODE to its exit code. Not in $(...): a subshell
# cannot collect the exit code of the parent's child.
wait_saver_exit() {
  wait_exit "$SAVER_PID" 10 >"$E2E_TMP/exit-code" || fail "the saver did not end"
  CODE=$(cat "$E2E_TMP/exit-code")
}

start_xvfb 1024x768
older_row="01,00,00,00,05,00,00,00,03,4f,4c,44$(printf ',00%.0s' $(seq 13 32))"
write_store '"Speed"=dword:00000005' "\"Score4\"=hex:$older_row" "\"Score5\"=hex:$older_row"

# First run: the window covers the screen; the board shows and moves.
start_saver
first_box=$BOX
check_board_box
window=$(wait_for_window "^Varnok Puzzle")
geometry=$(xdotool getwindowgeometry "$window" | tr -d '\n')
case $geometry in *"Position: 0,0"*"Geometry: 1024x768"*) ;; *) fail "window does not cover the screen: $geometry" ;; esac
cp "$E2E_TMP/shot.png" "$E2E_TMP/before.png"
board_changed() {
  import -window root "$E2E_TMP/after.png"
  [ "$(differing_pixels "$E2E_TMP/before.png" "$E2E_TMP/after.png")" -gt 0 ]
}
wait_until 30 board_changed || fail "the board did not change while solving"
shows_hole "$E2E_TMP/before.png" || shows_hole "$E2E_TMP/after.png" || fail "no black hole in the board"
# The saver plays no sound, so it never loads the sound output (Qt Multimedia and what
# it pulls in): that memory is the game's alone.
! grep -qE 'libQt6Multimedia|varnok-sound' "/proc/$SAVER_PID/maps" || fail "the saver loaded the sound output"

# Mouse over the background, on the side away from the board.
IFS='x+' read -r w h x y <<<"$BOX"
if [ $((x + w / 2)) -lt 512 ]; then mouse_x=1000; else mouse_x=20; fi
xdotool mousemove "$mouse_x" 100
sleep 0.3
xdotool mousemove "$mouse_x" 300
sleep 0.5
kill -0 "$SAVER_PID" 2>/dev/null || fail "two mouse positions ended the saver"
# Meanwhile another run stores a better result, and another program holds the store.
newer_row="02,00,00,00,10,00,00,00,03,4e,45,57$(printf ',00%.0s' $(seq 13 32))"
write_store '"Speed"=dword:00000005' "\"Score4\"=hex:$newer_row" "\"Score5\"=hex:$older_row"
cp "$(store_file)" "$E2E_TMP/newer.reg"
flock -o "$(dirname "$(store_file)")" sleep 30 &
E2E_PIDS+=($!)
sleep 0.2
xdotool mousemove "$mouse_x" 500
wait_exit "$SAVER_PID" 3 >"$E2E_TMP/exit-code" || fail "the saver did not end at once"
CODE=$(cat "$E2E_TMP/exit-code")
[ "$CODE" = 0 ] || fail "exit code $CODE after the third mouse position"
[ ! -s "$E2E_TMP/stderr" ] || fail "the saver printed: $(cat "$E2E_TMP/stderr")"
cmp -s "$(store_file)" "$E2E_TMP/newer.reg" || fail "the store changed: $(cat "$(store_file)")"
[ "$(hex_bytes Score4)" = 32 ] || fail "the newer result was overwritten"

# Second run: the board lies elsewhere. A click on the background ends it at once.
xdotool mousemove 0 0
start_saver
check_board_box
[ "$BOX" != "$first_box" ] || fail "the board lies at the same place in two runs: $BOX"
IFS='x+' read -r w h x y <<<"$BOX"
if [ $((x + w / 2)) -lt 512 ]; then mouse_x=1000; else mouse_x=20; fi
xdotool mousemove "$mouse_x" 700 click 1
wait_saver_exit
[ "$CODE" = 0 ] || fail "exit code $CODE after a click"
echo "PASS"
