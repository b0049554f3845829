#!/usr/bin/env bash
# The .scr's full-screen saver (/s) under Wine on an X display (with_wine_display.sh),
# seen on screenshots of the whole display and driven with xdotool:
#  - the screen is black but for the lit board, 358 x 458 pixels of tiles (5 x 5 cells,
#    the last column and row cut by the grid's edge), wholly on the screen;
#  - one saver at a time: a second /s ends at once with status 0 and shows no window,
#    while /p and /a end as ever and /c shows its dialog; a killed saver holds nothing:
#    the next /s runs;
#  - at the fastest speed ("Speed" 5 in the registry) two screenshots a second apart
#    differ: the board steps;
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

wine reg add 'HKCU\Software\Varnok Puzzle' /v Speed /t REG_DWORD /d 5 /f >/dev/null 2>&1

# Starts /s and waits until its window is on the screen and drawn.
start_saver() {
  wine "$scr" /s &
  saver=$!
  local window=""
  for _ in $(seq 1 200); do
    window=$(xdotool search --name '^Varnok Puzzle$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    kill -0 "$saver" 2>/dev/null || fail "/s ended before showing a window"
    sleep 0.1
  done
  [ -n "$window" ] || fail "/s showed no window"
  sleep 2
}

# Waits for the program to end by itself and checks its status.
expect_end() {
  for _ in $(seq 1 100); do
    kill -0 "$saver" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$saver" 2>/dev/null && fail "$1 did not end the saver"
  local status=0
  wait "$saver" || status=$?
  saver=""
  [ "$status" -eq 0 ] || fail "/s ended with status $status after $1"
}

shoot() { import -window root "$work/$1.png"; }

# The box around the pixels brighter than black: WxH+X+Y.
lit_box() { convert "$1" -fuzz 8% -format '%@' info:; }
# The box around the red pixels.
red_box() {
  convert "$1" -fuzz 25% -fill white -opaque '#ff0000' -fill black +opaque white \
    -format '%@' info:
}

# --- The saver --------------------------------------------------------------------------
start_saver
shoot saver1
sleep 1
shoot saver2
[ -n "${SHOTS_DIR:-}" ] && cp "$work/saver1.png" "$SHOTS_DIR/windows-saver.png"
for shot in saver1 saver2; do
  box=$(lit_box "$work/$shot.png")
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no board on the screen ($box)"
  width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]} left=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]}
  # Tiles may end in near-black pixels at their edge: a few pixels less are allowed.
  { [ "$width" -ge 350 ] && [ "$width" -le 358 ] && [ "$height" -ge 450 ] && [ "$height" -le 458 ]; } ||
    fail "the lit area is $box, not a board of 358x458"
  { [ $((left + width)) -le 1024 ] && [ $((top + height)) -le 768 ]; } || fail "the board leaves the screen: $box"
done
changed=$(compare -metric AE "$work/saver1.png" "$work/saver2.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 0 ] || fail "the board did not step in a second"

# --- One saver at a time -----------------------------------------------------------------
windows() { xdotool search --name "$1" 2>/dev/null | wc -l; }
start=$(date +%s)
status=0
timeout 60 wine "$scr" /s || status=$?
[ "$status" -eq 0 ] || fail "a second /s ended with status $status"
[ $(($(date +%s) - start)) -lt 20 ] || fail "a second /s took $(($(date +%s) - start)) s to end"
[ "$(windows '^Varnok Puzzle$')" -eq 1 ] || fail "a second /s showed a window"
kill -0 "$saver" 2>/dev/null || fail "a second /s ended the first"
# The other switches take no lock.
timeout 60 wine "$scr" /p 1234 || fail "/p during the saver ended with status $?"
timeout 60 wine "$scr" /a 1234 || fail "/a during the saver ended with status $?"

# --- H: the game --------------------------------------------------------------------
xdotool key h
sleep 2
shoot game
[ -n "${SHOTS_DIR:-}" ] && cp "$work/game.png" "$SHOTS_DIR/windows-game.png"
# The frames' box on Linux's 800x600, moved by the centring of the design area on
# 1024x768: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
[[ "$(red_box "$linux_game")" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] ||
  fail "no red frames on the Linux screenshot"
expected="${BASH_REMATCH[1]}x${BASH_REMATCH[2]}+$((BASH_REMATCH[3] + 112))+$((BASH_REMATCH[4] + 84))"
actual=$(red_box "$work/game.png")
[ "$actual" = "$expected" ] || fail "the game's frames span $actual, on Linux $expected"
# The clock, below the picture: cyan text.
cyan=$(convert "$work/game.png" -crop 110x40+200+295 +repage -fuzz 25% -fill white \
  -opaque '#00ffff' -fill black +opaque white -format '%[fx:round(w*h*mean)]' info:)
[ "$cyan" -ge 20 ] || fail "no cyan clock in the game ($cyan pixels)"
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
texts_of "$linux_game" 80 60 "$work/linux-texts.png"
texts_of "$work/game.png" 192 144 "$work/texts.png"
lit_in() { convert "$1" -crop "$4x$5+$(($2 + 2))+$(($3 - 160))" +repage -format '%@' info:; }
line_tops() {
  convert "$1" -crop "$4x$5+$(($2 + 2))+$(($3 - 160))" +repage -scale "1x$5!" -threshold 0 \
    -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { lit = $0 ~ /#FFFFFF/; if (lit && !was) printf "%d ", $2; was = lit }'
}
near() { [ "${1#-}" -le "$2" ]; }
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
  [ "${#tops[@]}" -eq "${#linux_tops[@]}" ] ||
    fail "the $name text has lines at ${tops[*]}, on Linux at ${linux_tops[*]}"
  for i in "${!tops[@]}"; do
    near $((tops[i] - linux_tops[i])) 1 ||
      fail "the $name text has lines at ${tops[*]}, on Linux at ${linux_tops[*]}"
  done
done
xdotool key Escape
expect_end "Esc in the game"

# --- /c beside the saver; a killed saver holds nothing; a key in the saver ----------------
# The dialog takes the keyboard from the saver: this saver is killed after it.
start_saver
wine "$scr" /c &
dialog=$!
for _ in $(seq 1 200); do
  [ "$(windows '^Settings for Varnok Puzzle$')" -eq 1 ] && break
  sleep 0.1
done
[ "$(windows '^Settings for Varnok Puzzle$')" -eq 1 ] || fail "/c during the saver showed no dialog"
kill "$dialog"
wait "$dialog" 2>/dev/null || true
kill -0 "$saver" 2>/dev/null || fail "/c ended the saver"
kill -KILL "$saver"
wait "$saver" 2>/dev/null || true
saver=""
# Its window goes with its X connection, a moment later.
for _ in $(seq 1 100); do
  [ "$(windows '^Varnok Puzzle$')" -eq 0 ] && break
  sleep 0.1
done
[ "$(windows '^Varnok Puzzle$')" -eq 0 ] || fail "the killed saver's window stayed"
start_saver
xdotool key space
expect_end "a key"

# --- The mouse: the first position is recorded, one move forgiven, the next leaves -------
start_saver
xdotool mousemove 100 100
sleep 0.3
xdotool mousemove 110 110
sleep 0.3
kill -0 "$saver" 2>/dev/null || fail "the first move after the start ended the saver"
xdotool mousemove 120 120
sleep 0.3
xdotool mousemove 130 130
expect_end "moving the mouse"
# --- The game on a 4 x 4 board: a click slides a tile, T shows the top five ------------
wine reg add 'HKCU\Software\Varnok Puzzle' /v Number /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_saver
xdotool key h
sleep 2
# The 640 x 480 design area is centred on 1024 x 768 at (192, 144); the board stands at
# (140, 10) in it, cells of 90 x 115 and 1-pixel lines.
cell_x() { echo $((192 + 140 + $1 * 91 + 45)); }
cell_y() { echo $((144 + 10 + $1 * 116 + 57)); }
# How lit the middle of cell (column $2, row $3) of screenshot $1 is, 0 to 1.
cell_light() {
  convert "$1" -crop "60x80+$(($(cell_x "$2") - 30))+$(($(cell_y "$3") - 40))" +repage \
    -colorspace gray -format '%[fx:mean]' info:
}
dark() { awk -v v="$1" 'BEGIN { exit !(v < 0.02) }'; }
shoot board1
hole=""
for row in 0 1 2 3; do
  for column in 0 1 2 3; do
    if dark "$(cell_light "$work/board1.png" "$column" "$row")"; then hole="$column $row"; fi
  done
done
[ -n "$hole" ] || fail "no hole on the game's board"
read -r hole_column hole_row <<<"$hole"
# The tile beside the hole, in the same row.
tile_column=$((hole_column > 0 ? hole_column - 1 : 1))
xdotool mousemove "$(cell_x "$tile_column")" "$(cell_y "$hole_row")" click 1
sleep 1
shoot board2
dark "$(cell_light "$work/board2.png" "$tile_column" "$hole_row")" ||
  fail "the clicked tile ($tile_column, $hole_row) did not leave its cell"
! dark "$(cell_light "$work/board2.png" "$hole_column" "$hole_row")" ||
  fail "the clicked tile did not slide into the hole ($hole_column, $hole_row)"
xdotool key t
scores=""
for _ in $(seq 1 100); do
  scores=$(xdotool search --onlyvisible --name '^Puzzle4' 2>/dev/null | head -1) || true
  [ -n "$scores" ] && break
  sleep 0.1
done
[ -n "$scores" ] || fail "T showed no top five of the 4 x 4 board"
sleep 0.5
xdotool key Return
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --name '^Puzzle4' >/dev/null 2>&1 || break
  sleep 0.1
done
! xdotool search --onlyvisible --name '^Puzzle4' >/dev/null 2>&1 || fail "OK did not close the top five"
kill -0 "$saver" 2>/dev/null || fail "the top five ended the game"
xdotool key Escape
expect_end "Esc after the top five"
echo "PASS"
