#!/usr/bin/env bash
# Makes the high-DPI screenshots of docs/screenshots/ from the real program on a private
# Xvfb of 3840 x 2160 whose desktop scale is 2 (Xft.dpi 192): the saver and the game, each
# as the whole screen reduced to a quarter (hidpi-saver.png, hidpi-game.png) and as a part
# of the board at full size (hidpi-saver-crop.png, hidpi-game-crop.png).
# The random draws are fixed as in scripts/screenshots.sh, so the boards are the same
# on every run.
#
# Use: scripts/screenshots-hidpi.sh [program]   (default: build/varnok-puzzle, built first)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
if [ $# -ge 1 ]; then
  program=$(realpath "$1")
else
  scripts/build.sh normal >/dev/null
  program=$repo/build/varnok-puzzle
fi
source tests/e2e/lib/common.sh
out=${SCREENSHOTS_OUT:-$repo/docs/screenshots}
mkdir -p "$out"
c++ -std=c++20 -O2 -shared -fPIC -o "$E2E_TMP/fixed_clock.so" tools/screenshots/fixed_clock.cpp

start_xvfb 3840x2160
xsetroot -solid black
echo "Xft.dpi: 192" | xrdb -merge
write_store '"Speed"=dword:00000000' '"Number"=dword:00000001' '"Sound"=dword:00000000'

# Saves the last screenshot as $1.png reduced to a quarter, and the part $2 of it (a geometry of
# device pixels) at full size as $1-crop.png; no time stamps, so an unchanged picture
# gives an unchanged file.
shot() {
  convert "$E2E_TMP/shot.png" -resize 25% -strip -define png:exclude-chunks=date,time "$out/$1.png"
  convert "$E2E_TMP/shot.png" -crop "$2" +repage -strip -define png:exclude-chunks=date,time \
    "$out/$1-crop.png"
  echo "$out/$1.png $out/$1-crop.png"
}

# The top-left corner of the board (the bounding box of what is not black).
board_corner() {
  convert "$E2E_TMP/shot.png" -fill white +opaque black -format '%@' info: |
    awk -F'[x+]' '{ print $3 "+" $4 }'
}

xdotool mousemove 3839 2159
LD_PRELOAD=$E2E_TMP/fixed_clock.so "$program" /s 2>>"$E2E_TMP/stderr" &
PROGRAM_PID=$!
E2E_PIDS+=("$PROGRAM_PID")
wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
sleep 0.5
import -window root "$E2E_TMP/shot.png"
shot hidpi-saver "800x500+$(board_corner)"

xdotool key h
sleep 1.2
import -window root "$E2E_TMP/shot.png"
# The game's area of 640 x 480 logical pixels stands in the middle of the screen: its
# thumbnail, clock and legend, and the board's first columns.
shot hidpi-game "900x700+1260+590"
xdotool key Escape
wait_exit "$PROGRAM_PID" 10 >/dev/null || fail "Esc did not end the game"
if [ -s "$E2E_TMP/stderr" ]; then
  echo "The program said:" >&2
  cat "$E2E_TMP/stderr" >&2
fi
