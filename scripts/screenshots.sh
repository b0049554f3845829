#!/usr/bin/env bash
# Makes the screenshots of docs/screenshots/ from the real program on a private Xvfb of
# 800 x 600, in English and Czech: the saver, the game, a win's message, the name
# dialog, the top five and the settings dialog.
#
# The pictures come out the same on every run: a fixed store (settings and a top five),
# and the program runs with tools/screenshots/fixed_clock.so preloaded, so every shuffle
# draws the same moves; tools/screenshots/solution.cpp computes the clicks that solve
# the game's board from the same draws. Only the game clock differs between runs: by a
# second in the game's picture, and in the win's pictures by however long the clicks took
# (about 15 s on an idle machine).
#
# Use: scripts/screenshots.sh [program]   (default: build/varnok-puzzle, built first)
# SCREENSHOTS_OUT names another folder for the pictures (tests/e2e/screenshots_same.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
scripts/setup.sh python3
if [ $# -ge 1 ]; then
  program=$(realpath "$1")
else
  scripts/build.sh normal >/dev/null
  program=$repo/build/varnok-puzzle
fi
source tests/e2e/lib/common.sh
source tools/screenshots/differences.sh
out=${SCREENSHOTS_OUT:-$repo/docs/screenshots}
mkdir -p "$out"

c++ -std=c++20 -O2 -shared -fPIC -o "$E2E_TMP/fixed_clock.so" tools/screenshots/fixed_clock.cpp
c++ -std=c++20 -O2 -Isrc/core -o "$E2E_TMP/solution" tools/screenshots/solution.cpp src/core/engine/*.cpp
LD_PRELOAD=$E2E_TMP/fixed_clock.so "$E2E_TMP/solution" 4 >"$E2E_TMP/solution.txt"

start_xvfb 800x600
xsetroot -solid black

# A top-score table as a REG_BINARY value: rows of "level seconds name".
score_value() {
  python3 - "$@" <<'EOF'
import struct, sys
rows = [sys.argv[i:i + 3] for i in range(1, len(sys.argv), 3)]
data = b""
for level, seconds, name in rows:
    encoded = name.encode("cp1250")
    data += struct.pack("<iiB20s3x", int(level), int(seconds), len(encoded), encoded)
data += bytes(160 - len(data))
print(",".join("%02x" % b for b in data))
EOF
}
scores=$(score_value 4 611 "Šárka" 3 402 "Ondřej" 2 198 "Tomáš" 1 95 "Jana")

# Saves the screen, or window $2, as docs/screenshots/$1.png; the PNG carries no time
# stamp, so an unchanged picture gives an unchanged file. With SCREENSHOTS_WANT naming a
# folder of the pictures wanted (the test's), it shoots again until the picture is the
# one wanted, outside the clock, for up to 20 s: on a busy machine the program may show
# a state a moment later than the script's pauses allow for. The saver's picture lasts
# only a second: the screen is dumped as fast as xwd can for a second at a time, and
# the dumps are judged afterwards.
shot() {
  local name=$1 window=${2:-root} deadline=$(($(date +%s%N) + 20000000000)) burst dump
  if [ -z "${SCREENSHOTS_WANT:-}" ]; then
    import -window "$window" "$E2E_TMP/shot.png"
    convert "$E2E_TMP/shot.png" -strip -define png:exclude-chunks=date,time "$out/$name.png"
    echo "$out/$name.png"
    return
  fi
  while true; do
    rm -f "$E2E_TMP"/dump-*
    burst=$(($(date +%s%N) + 1000000000))
    local count=0
    # (A window other than the root's is shot as import shoots it, one picture a time.)
    while [ "$count" = 0 ] || { [ "$window" = root ] && [ "$(date +%s%N)" -lt "$burst" ]; }; do
      count=$((count + 1))
      if [ "$window" = root ]; then xwd -root -silent >"$E2E_TMP/dump-$count.xwd"
      else import -window "$window" "$E2E_TMP/dump-$count.png"; fi
    done
    for dump in $(seq 1 "$count"); do
      dump=$(ls "$E2E_TMP"/dump-"$dump".*)
      convert "$dump" -strip -define png:exclude-chunks=date,time "$out/$name.png"
      [ "$(screenshot_differences "$SCREENSHOTS_WANT/$name.png" "$out/$name.png")" = 0 ] && break 2
    done
    [ "$(date +%s%N)" -lt "$deadline" ] || break
  done
  echo "$out/$name.png"
}

# Waits until the program shows $1 windows.
wait_windows() {
  local want=$1 i
  for i in $(seq 1 100); do
    [ "$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | wc -l)" -ge "$want" ] && return 0
    sleep 0.1
  done
  fail "the program did not show $want windows"
}

run_program() {
  LD_PRELOAD=$E2E_TMP/fixed_clock.so "$program" "$@" 2>>"$E2E_TMP/stderr" &
  PROGRAM_PID=$!
  E2E_PIDS+=("$PROGRAM_PID")
}

# The board of the game: 4 x 4 cells of 90 x 115 with 1-pixel lines, at (140, 10) of the
# 640 x 480 area in the middle of the screen.
cell_x() { echo $((80 + 140 + $1 * 91 + 45)); }
cell_y() { echo $((60 + 10 + $1 * 116 + 57)); }

for lang in en cs; do
  language=0
  [ "$lang" = cs ] && language=1
  write_store '"Speed"=dword:00000000' '"Number"=dword:00000000' '"Sound"=dword:00000000' \
    "\"Language\"=dword:0000000$language" "\"Score4\"=hex:$scores"

  # The mouse rests before the saver starts: any movement would end it.
  xdotool mousemove 799 599
  run_program /s
  wait_windows 1
  # The first step comes as the window shows, the next a second later (Speed 0):
  # half-way between them the board is the same on every run.
  sleep 0.5
  shot "$lang-saver"

  xdotool key h
  sleep 1.2
  shot "$lang-game"

  # Solve the board: one click a tile, in a single xdotool run.
  clicks=()
  while read -r row column; do
    clicks+=(mousemove "$(cell_x "$column")" "$(cell_y "$row")" click 1 sleep 0.03)
  done < <(grep -v '^#' "$E2E_TMP/solution.txt")
  xdotool "${clicks[@]}"
  wait_windows 2
  sleep 0.5
  shot "$lang-win"
  xdotool key Return
  wait_windows 2
  sleep 0.5
  if [ "$lang" = cs ]; then xdotool type --delay 50 "Věra"; else xdotool type --delay 50 "Vera"; fi
  sleep 0.3
  shot "$lang-name"
  xdotool key Return
  sleep 1
  wait_windows 2
  shot "$lang-top-five"
  xdotool key Return
  sleep 0.5
  xdotool key Escape
  wait_exit "$PROGRAM_PID" 10 >/dev/null || fail "Esc did not end the game"

  run_program /c
  wait_windows 1
  sleep 0.8
  shot "$lang-settings" "$(xdotool search --onlyvisible --pid "$PROGRAM_PID" | head -n 1)"
  xdotool key Escape
  wait_exit "$PROGRAM_PID" 10 >/dev/null || kill "$PROGRAM_PID"
done
if [ -s "$E2E_TMP/stderr" ]; then
  echo "The program said:" >&2
  cat "$E2E_TMP/stderr" >&2
fi
