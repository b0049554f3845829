#!/usr/bin/env bash
# The game of the real program on an X server of 1024 x 768: H turns the saver into the
# game with the board and the preview at their home places inside red frames; the clock
# and the level show and tick; a click slides the tile left of the hole into it; T shows
# the top five until OK; Esc ends the program with exit code 0.
# Use: game_run.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

shot() { import -window root "$E2E_TMP/$1.png"; }

# Colour of one pixel as RRGGBB.
pixel() { convert "$E2E_TMP/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# Mean brightness (0..255) of a W x H area at X, Y.
area_mean() {
  convert "$E2E_TMP/$1.png" -crop "$2x$3+$4+$5" +repage -format '%[fx:int(mean*255)]' info:
}

# Pixels of a W x H area at X, Y that are (nearly) cyan.
cyan_count() {
  convert "$E2E_TMP/$1.png" -crop "$2x$3+$4+$5" +repage -fuzz 20% -fill white -opaque cyan \
    -fill black +opaque white -format '%[fx:int(mean*w*h)]' info:
}

# Whether the same W x H area at X, Y is identical in two screenshots.
same_area() {
  local a b
  a=$(convert "$E2E_TMP/$1.png" -crop "$3x$4+$5+$6" +repage -format '%#' info:)
  b=$(convert "$E2E_TMP/$2.png" -crop "$3x$4+$5+$6" +repage -format '%#' info:)
  [ "$a" = "$b" ]
}

expect_red() {
  local colour
  colour=$(pixel "$1" "$2" "$3")
  [ "$colour" = FF0000 ] || fail "pixel ($2, $3) is $colour, not red"
}

start_xvfb 1024x768
write_store '"Speed"=dword:00000005'

start_saver "$SSAVER"

# H: the game. Board of 360 x 460 at (332, 154), preview of 108 x 138 at (200, 152), each
# inside a red border two pixels wide; just outside it the screen is black. The checks
# run on screenshots until they all hold or 30 s have passed (a busy machine may take a
# while to show the game); the last one's first fault fails the test.
game_fault() {
  local xy colour
  shot game
  for xy in "330 152" "331 153" "693 615" "692 614" "330 615" "693 152" \
    "198 150" "199 151" "309 291" "308 290" "198 291" "309 150"; do
    colour=$(pixel game $xy)
    [ "$colour" = FF0000 ] || { echo "pixel ($xy) is $colour, not red"; return; }
  done
  for xy in "329 151" "694 616" "197 149" "310 292"; do
    [ "$(pixel game $xy)" = 000000 ] || { echo "pixel ($xy) outside the frames is not black"; return; }
  done
  [ "$(area_mean game 100 120 204 156)" -gt 0 ] || { echo "no picture in the preview"; return; }
  # The hole is parked in the bottom-right cell; the cell left of it holds a tile.
  [ "$(area_mean game 60 80 628 530)" = 0 ] || { echo "no hole in the bottom-right cell"; return; }
  [ "$(area_mean game 60 80 556 530)" -gt 0 ] || { echo "no tile left of the hole"; return; }
}
game_shown() { [ -z "$(game_fault)" ]; }
xdotool key h
wait_until 30 game_shown || fail "$(game_fault)"
kill -0 "$SAVER_PID" 2>/dev/null || fail "H ended the saver"

# Each tick writes the clock (from 00:00:01) and "Level 1" in cyan. Two readings of the
# clock, the second once its last digit has changed: the hours and minutes (the first
# six characters) are the same in both. The next tick is waited for with a deadline, as a
# busy machine may take longer than a second to show it or to take a screenshot.
clock_shown() { shot tick1 && [ "$(cyan_count tick1 120 36 204 302)" -gt 20 ]; }
wait_until 30 clock_shown || fail "no clock in 30 s"
[ "$(cyan_count tick1 100 22 230 352)" -gt 20 ] || fail "no level text"
[ "$(cyan_count tick1 130 60 180 406)" -gt 20 ] || fail "no command menu"
clock_ticked() { shot tick2 && ! same_area tick1 tick2 40 36 290 302; }
wait_until 30 clock_ticked || fail "the clock's last digit did not change in 30 s"
same_area tick1 tick2 70 36 204 302 || fail "the clock's hours or minutes changed with its last digit"

# A click on the tile left of the hole slides it right: that cell is now the hole.
xdotool mousemove 588 570 click 1
clicked_cell_is_hole() { shot slid && [ "$(area_mean slid 60 80 556 530)" = 0 ]; }
wait_until 30 clicked_cell_is_hole || fail "the clicked cell is not the hole"
[ "$(area_mean slid 60 80 628 530)" -gt 0 ] || fail "the tile did not arrive bottom right"
kill -0 "$SAVER_PID" 2>/dev/null || fail "a click in the game ended the program"

# T: the top five, closed by OK (Enter); the game goes on.
xdotool key t
wait_for_title "Puzzle5 - Top 5" >/dev/null || fail "T showed no top five titled 'Puzzle5 - Top 5'"
xdotool key Return
for i in $(seq 1 50); do
  title_shown "Puzzle5 - Top 5" || break
  sleep 0.1
done
title_shown "Puzzle5 - Top 5" && fail "Enter did not close the top five"
kill -0 "$SAVER_PID" 2>/dev/null || fail "closing the top five ended the program"

# Esc: the way out, with exit code 0 and nothing on stderr.
sleep 0.2
leave_with_escape
echo "PASS"
