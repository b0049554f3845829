#!/usr/bin/env bash
# The .scr's full-screen saver (/s) under Wine on an X display (with_wine_display.sh),
# seen on screenshots of the whole display and driven with xdotool:
#  - the screen is black but for the lit board, 358 x 458 pixels of tiles (5 x 5 cells,
#    the last column and row cut by the grid's edge), wholly on the screen;
#  - one saver at a time: a second /s ends at once with status 0 and shows no window,
#    while /p and /a end as ever and /c shows its dialog; a killed saver holds nothing:
#    the next /s runs;
#  - at the fastest speed ("Speed" 5 in the registry) the screen changes after the
#    first screenshot: the board steps;
#  - H shows the game: the red frames of the picture and the board stand where the
#    Linux program's screenshot of the game (docs/screenshots/en-game.png, 800 x 600)
#    has them, moved by the other screen's centring, and the clock's texts are cyan;
#    the clock, the level and the two columns of the key legend stand where they stand
#    there, in the same sizes, each line of the legend at the Linux line's height;
#  - in the game on a 4 x 4 board, a click on a tile beside the hole slides it there, and
#    T shows the top five of that board size until OK;
#  - Esc in the game, a key in the saver, and the mouse moved (after the first position
#    and one forgiven move) each end the program with status 0.
# With SHOTS_DIR set, the saver and the game are saved there as windows-saver.png and
# windows-game.png.
# Usage: e2e_saver.sh <varnok-puzzle.scr> <the Linux game screenshot>
set -euo pipefail
scr=$(readlink -f "$1")
linux_game=$(readlink -f "$2")
work=$(mktemp -d)
saver=""
cleanup() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
source "$(dirname "$0")/waits.sh"

wine reg add 'HKCU\Software\Varnok Puzzle' /v Speed /t REG_DWORD /d 5 /f >/dev/null 2>&1

# Starts /s and waits until its window is on the screen and its board drawn.
start_saver() {
  wine "$scr" /s &
  saver=$!
  local window="" deadline=$((SECONDS + 30))
  while [ -z "$window" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "/s showed no window in 30 s"
    kill -0 "$saver" 2>/dev/null || fail "/s ended before showing a window"
    sleep 0.1
    window=$(xdotool search --name '^Varnok Puzzle$' 2>/dev/null | head -1) || true
  done
  deadline=$((SECONDS + 30))
  until shoot start && board_in "$work/start.png"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no board on the screen in 30 s ($(lit_box "$work/start.png"))"
    kill -0 "$saver" 2>/dev/null || fail "/s ended before showing its board"
    sleep 0.2
  done
}

alive() { kill -0 "$saver" 2>/dev/null; }
gone() { ! alive; }

# Waits for the program to end by itself and checks its status.
expect_end() {
  wait_for 30 gone || fail "$1 did not end the saver in 30 s"
  local status=0
  wait "$saver" || status=$?
  saver=""
  [ "$status" -eq 0 ] || fail "/s ended with status $status after $1"
}

shoot() { import -window root "$work/$1.png"; }

# The box around the pixels brighter than black: WxH+X+Y.
lit_box() { convert "$1" -fuzz 8% -format '%@' info:; }
# Whether the lit area of screenshot $1 is the board, 358x458 wholly on the screen; tiles
# may end in near-black pixels at their edge: a few pixels less are allowed. Sets BOX.
board_in() {
  BOX=$(lit_box "$1") || return 1
  [[ "$BOX" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  local width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]} left=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]}
  [ "$width" -ge 350 ] && [ "$width" -le 358 ] && [ "$height" -ge 450 ] && [ "$height" -le 458 ] &&
    [ $((left + width)) -le 1024 ] && [ $((top + height)) -le 768 ]
}
# The box around the red pixels.
red_box() {
  convert "$1" -fuzz 25% -fill white -opaque '#ff0000' -fill black +opaque white \
    -format '%@' info:
}

# --- The saver --------------------------------------------------------------------------
start_saver
shoot saver1
[ -n "${SHOTS_DIR:-}" ] && cp "$work/saver1.png" "$SHOTS_DIR/windows-saver.png"
board_in "$work/saver1.png" || fail "the lit area is $BOX, not a board of 358x458 wholly on the screen"
# The board steps: the screen changes, and still shows the board.
deadline=$((SECONDS + 30))
while true; do
  shoot saver2
  changed=$(differing "$work/saver1.png" "$work/saver2.png")
  [ "$changed" -gt 0 ] && break
  [ "$SECONDS" -lt "$deadline" ] || fail "the board did not step in 30 s"
  alive || fail "the saver ended before it stepped"
  sleep 0.1
done
board_in "$work/saver2.png" || fail "after a step the lit area is $BOX, not a board of 358x458 wholly on the screen"

# --- One saver at a time -----------------------------------------------------------------
windows() { xdotool search --name "$1" 2>/dev/null | wc -l; }
# It ends at once: within 20 s and a few starts of a Wine program that does nothing,
# timed in this run beside it, as a busy machine slows every Wine start alike.
noop=$(wine_noop_ms)
start=$(date +%s%N)
status=0
timeout 120 wine "$scr" /s || status=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$status" -eq 0 ] || fail "a second /s ended with status $status"
after=$(wine_noop_ms)
[ "$after" -le "$noop" ] || noop=$after
echo "a second /s took $elapsed ms; a Wine program that does nothing $noop ms"
[ "$elapsed" -lt $((20000 + 5 * noop)) ] ||
  fail "a second /s took $elapsed ms to end, more than 20 s and five no-op starts of $noop ms"
[ "$(windows '^Varnok Puzzle$')" -eq 1 ] || fail "a second /s showed a window"
kill -0 "$saver" 2>/dev/null || fail "a second /s ended the first"
# The other switches take no lock.
timeout 60 wine "$scr" /p 1234 || fail "/p during the saver ended with status $?"
timeout 60 wine "$scr" /a 1234 || fail "/a during the saver ended with status $?"

# --- H: the game --------------------------------------------------------------------
xdotool key h
# The frames' box on Linux's 800x600, moved by the centring of the design area on
# 1024x768: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
[[ "$(red_box "$linux_game")" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] ||
  fail "no red frames on the Linux screenshot"
expected="${BASH_REMATCH[1]}x${BASH_REMATCH[2]}+$((BASH_REMATCH[3] + 112))+$((BASH_REMATCH[4] + 84))"
# The texts, each in its box of the 640 x 480 design area (centred at (80, 60) on the
# Linux screenshot, at (192, 144) here): the box around its lit pixels, WxH+X+Y in the
# text's box, and the tops of its lines of lit pixels (one a line of the legend). The
# faces are smoothed on both sides: a pixel of difference is allowed, and two in the
# clock's width, whose last digit may differ. The texts' part of the design area, from
# (-2, 160) to (140, 321), is cut out of both screenshots first, and made black and white.
texts_of() {
  convert "$1" -crop "142x161+$((-2 + $2))+$((160 + $3))" +repage -colorspace gray \
    -threshold 40% "$4"
}
lit_in() { convert "$1" -crop "$4x$5+$(($2 + 2))+$(($3 - 160))" +repage -format '%@' info:; }
line_tops() {
  convert "$1" -crop "$4x$5+$(($2 + 2))+$(($3 - 160))" +repage -scale "1x$5!" -threshold 0 \
    -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { lit = $0 ~ /#FFFFFF/; if (lit && !was) printf "%d ", $2; was = lit }'
}
near() { [ "${1#-}" -le "$2" ]; }
texts_of "$linux_game" 80 60 "$work/linux-texts.png"
# The game on screenshot $1: the frames, the cyan clock and the texts where they stand
# on Linux.
check_game() {
  actual=$(red_box "$1")
  [ "$actual" = "$expected" ] || fail "the game's frames span $actual, on Linux $expected"
  # The clock, below the picture: cyan text.
  cyan=$(convert "$1" -crop 110x40+200+295 +repage -fuzz 25% -fill white \
    -opaque '#00ffff' -fill black +opaque white -format '%[fx:round(w*h*mean)]' info:)
  [ "$cyan" -ge 20 ] || fail "no cyan clock in the game ($cyan pixels)"
  texts_of "$1" 192 144 "$work/texts.png"
  for text in "clock 16 160 124 46 2" "level 40 208 100 32 1" "keys -2 264 25 57 1" \
    "commands 30 264 108 57 1"; do
    read -r name x y w h slack <<<"$text"
    linux=$(lit_in "$work/linux-texts.png" "$x" "$y" "$w" "$h")
    here=$(lit_in "$work/texts.png" "$x" "$y" "$w" "$h")
    [[ "$linux $here" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)\ ([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] ||
      fail "no $name text (Linux $linux, here $here)"
    m=("${BASH_REMATCH[@]}")
    { near $((m[1] - m[5])) "$slack" && near $((m[2] - m[6])) 1 && near $((m[3] - m[7])) 1 &&
      near $((m[4] - m[8])) 1; } || fail "the $name text spans $here of its box, on Linux $linux"
    read -r -a linux_tops <<<"$(line_tops "$work/linux-texts.png" "$x" "$y" "$w" "$h")"
    read -r -a tops <<<"$(line_tops "$work/texts.png" "$x" "$y" "$w" "$h")"
    [ "${#linux_tops[@]}" -gt 0 ] || fail "no lines of the $name text found on the Linux screenshot"
    [ "${#tops[@]}" -eq "${#linux_tops[@]}" ] ||
      fail "the $name text has lines at ${tops[*]}, on Linux at ${linux_tops[*]}"
    for i in "${!tops[@]}"; do
      near $((tops[i] - linux_tops[i])) 1 ||
        fail "the $name text has lines at ${tops[*]}, on Linux at ${linux_tops[*]}"
    done
  done
}
# Shoots until the game shows as it should, for up to 30 s; then checks the last shot.
deadline=$((SECONDS + 30))
while shoot game && ! (check_game "$work/game.png") 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || break
  alive || fail "H ended the saver"
  sleep 0.2
done
[ -n "${SHOTS_DIR:-}" ] && cp "$work/game.png" "$SHOTS_DIR/windows-game.png"
check_game "$work/game.png"
xdotool key Escape
expect_end "Esc in the game"

# --- /c beside the saver; a killed saver holds nothing; a key in the saver ----------------
# The dialog takes the keyboard from the saver: this saver is killed after it.
start_saver
wine "$scr" /c &
dialog=$!
one_window() { [ "$(windows "$1")" -eq 1 ]; }
no_window() { [ "$(windows "$1")" -eq 0 ]; }
wait_for 30 one_window '^Settings for Varnok Puzzle$' || fail "/c during the saver showed no dialog in 30 s"
kill "$dialog"
wait "$dialog" 2>/dev/null || true
kill -0 "$saver" 2>/dev/null || fail "/c ended the saver"
kill -KILL "$saver"
wait "$saver" 2>/dev/null || true
saver=""
# Its window goes with its X connection, a moment later.
wait_for 30 no_window '^Varnok Puzzle$' || fail "the killed saver's window stayed for 30 s"
start_saver
xdotool key space
expect_end "a key"

# --- The mouse: the first position is recorded, one move forgiven, the next leaves -------
# Waits until the saver has drawn three steps since now, or has ended: its window's
# thread has then taken the input sent before (a window takes input before it paints).
steps_seen() {
  local changes=0 deadline=$((SECONDS + 30)) moved
  shoot steps-a
  while [ "$changes" -lt 3 ] && alive; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the saver drew only $changes steps in 30 s"
    sleep 0.05
    shoot steps-b
    moved=$(differing "$work/steps-a.png" "$work/steps-b.png")
    [ "$moved" = 0 ] || changes=$((changes + 1))
    mv "$work/steps-b.png" "$work/steps-a.png"
  done
}
# The pointer stands in the window when it shows: Wine may or may not report that spot
# as a move before the first one sent here. Either way the first move sent never ends
# the saver (it is the first position or the forgiven move), and the third has.
start_saver
xdotool mousemove 100 100
steps_seen
alive || fail "the first move after the start ended the saver"
xdotool mousemove 110 110
steps_seen
xdotool mousemove 120 120
expect_end "moving the mouse"
# --- The game on a 4 x 4 board: a click slides a tile, T shows the top five ------------
wine reg add 'HKCU\Software\Varnok Puzzle' /v Number /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_saver
xdotool key h
# The 640 x 480 design area is centred on 1024 x 768 at (192, 144); the board stands at
# (140, 10) in it, cells of 90 x 115 and 1-pixel lines.
cell_x() { echo $((192 + 140 + $1 * 91 + 45)); }
cell_y() { echo $((144 + 10 + $1 * 116 + 57)); }
# How lit the middle of cell (column $2, row $3) of screenshot $1 is, 0 to 1.
cell_light() {
  convert "$1" -crop "60x80+$(($(cell_x "$2") - 30))+$(($(cell_y "$3") - 40))" +repage \
    -colorspace gray -format '%[fx:mean]' info:
}
# Whether a cell's light (from cell_light) is dark; a light that is no number fails the
# test, so that a failed measurement never reads as a hole.
dark() {
  [[ "$1" =~ ^[0-9.e+-]+$ ]] || fail "no light measured in a cell ('$1')"
  awk -v v="$1" 'BEGIN { exit !(v < 0.02) }'
}
# The game's board in screenshot $1: sets HOLE to the last dark cell ("column row"), or
# to nothing.
find_hole() {
  HOLE=""
  local row column
  for row in 0 1 2 3; do
    for column in 0 1 2 3; do
      if dark "$(cell_light "$1" "$column" "$row")"; then HOLE="$column $row"; fi
    done
  done
}
# The board part of the screen, for telling when it stands still (the clock beside it
# ticks).
board_sum() { convert "$1" -crop "364x464+332+154" +repage -format '%#' info:; }
# Waits until the game shows: its red frames, and a board that stands still between two
# shots with a hole in it.
deadline=$((SECONDS + 30))
before=""
while true; do
  shoot board1
  now=$(board_sum "$work/board1.png")
  frames=$(red_box "$work/board1.png")
  find_hole "$work/board1.png"
  [[ "$frames" =~ ^([0-9]+)x ]] && [ "${BASH_REMATCH[1]}" -gt 300 ] && [ "$now" = "$before" ] &&
    [ -n "$HOLE" ] && break
  [ "$SECONDS" -lt "$deadline" ] || break
  alive || fail "H ended the saver"
  before=$now
  sleep 0.2
done
[[ "$frames" =~ ^([0-9]+)x ]] && [ "${BASH_REMATCH[1]}" -gt 300 ] || fail "H showed no game in 30 s (red frames $frames)"
hole=$HOLE
[ -n "$hole" ] || fail "no hole on the game's board"
read -r hole_column hole_row <<<"$hole"
# The tile beside the hole, in the same row.
tile_column=$((hole_column > 0 ? hole_column - 1 : 1))
xdotool mousemove "$(cell_x "$tile_column")" "$(cell_y "$hole_row")" click 1
# The tile slides: wait for it to leave its cell and fill the hole, then check the last shot.
slid() {
  dark "$(cell_light "$work/board2.png" "$tile_column" "$hole_row")" &&
    ! dark "$(cell_light "$work/board2.png" "$hole_column" "$hole_row")"
}
deadline=$((SECONDS + 30))
until shoot board2 && slid; do
  [ "$SECONDS" -lt "$deadline" ] || break
  alive || fail "the click ended the game"
  sleep 0.2
done
dark "$(cell_light "$work/board2.png" "$tile_column" "$hole_row")" ||
  fail "the clicked tile ($tile_column, $hole_row) did not leave its cell"
! dark "$(cell_light "$work/board2.png" "$hole_column" "$hole_row")" ||
  fail "the clicked tile did not slide into the hole ($hole_column, $hole_row)"
xdotool key t
scores=""
deadline=$((SECONDS + 30))
while [ -z "$scores" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "T showed no top five of the 4 x 4 board in 30 s"
  alive || fail "T ended the game"
  sleep 0.1
  scores=$(xdotool search --onlyvisible --name '^Puzzle4' 2>/dev/null | head -1) || true
done
# Return goes to the window that has the keyboard: give it to the top five.
timeout 30 xdotool windowfocus --sync "$scores" || fail "the top five could not take the keyboard"
xdotool key Return
hidden() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
wait_for 30 hidden '^Puzzle4' || fail "OK did not close the top five in 30 s"
kill -0 "$saver" 2>/dev/null || fail "the top five ended the game"
xdotool key Escape
expect_end "Esc after the top five"
echo "PASS"
