#!/usr/bin/env bash
# The saver on high-DPI screens, one row a scale and painting path: a 3840 x 2160 X server
# whose desktop sets Xft.dpi (96, 144, 192), the board drawn by the X server and by Qt;
# then headless sway with outputs at scale 2 and 1.5. Each row: the board's size is
# 358 x 458 logical pixels at the screen's scale, it stands where a logical position
# lands, and it is drawn from artwork for that scale: not pixel-doubled, and as sharp as
# at scale 1 (a smooth enlargement would halve the steps between neighbouring pixels).
# Use: high_dpi.sh <path-of-varnok-puzzle>   (BOARD_SHARPNESS: the measuring tool,
# PICTURES: the picture resources)

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1
[ -x "${BOARD_SHARPNESS:-}" ] || fail "BOARD_SHARPNESS names no program"

# board_fault NAME SCREENSHOT SCALE: prints what is wrong with the board in the
# screenshot for SCALE, nothing when it is right; what was measured goes into
# $E2E_TMP/board.txt.
board_fault() {
  local name=$1 shot=$2 scale=$3 left top width height doubled step reference
  read -r left top width height doubled step reference < <("$BOARD_SHARPNESS" "$shot" "$PICTURES") ||
    { echo "$name: the measuring tool failed on $shot"; return; }
  echo "$name: board ${width}x$height at $left,$top; doubled blocks $doubled; steps $step (1x: $reference)" >"$E2E_TMP/board.txt"
  awk -v w="$width" -v h="$height" -v s="$scale" 'BEGIN {
        ew = int(358 * s + 0.5); eh = int(458 * s + 0.5)
        exit !(w >= ew - 1 && w <= ew + 1 && h >= eh - 1 && h <= eh + 1) }' ||
    { echo "$name: the board is ${width}x$height, not 358x458 at scale $scale"; return; }
  if [ "$scale" = 2 ]; then
    [ $((left % 2)) = 0 ] && [ $((top % 2)) = 0 ] ||
      { echo "$name: the board stands at $left,$top, not at a logical pixel"; return; }
  fi
  awk -v d="$doubled" 'BEGIN { exit !(d < 0.5) }' ||
    { echo "$name: $doubled of the board's 2x2 blocks are one colour: pixel-doubled"; return; }
  awk -v s="$step" -v r="$reference" 'BEGIN { exit !(s >= 0.6 * r) }' ||
    { echo "$name: steps of $step against $reference at scale 1: the board is blurred"; return; }
}

# check_board NAME SCALE SHOT-COMMAND...: takes screenshots with the command (which
# prints the file) until the board in one is right for SCALE, for up to 30 s (the first
# frames may not be whole yet on a busy machine); fails with the last fault.
check_board() {
  local name=$1 scale=$2 fault
  shift 2
  board_right() {
    local file
    file=$("$@") || { fault="$name: no screenshot"; return 1; }
    fault=$(board_fault "$name" "$file" "$scale")
    [ -z "$fault" ]
  }
  rm -f "$E2E_TMP/board.txt"
  wait_until 30 board_right "$@" || fail "$fault"
  cat "$E2E_TMP/board.txt"
}
x_shot() { import -window root "$1" && echo "$1"; }

# --- X server ---------------------------------------------------------------------------
start_xvfb 3840x2160
write_store '"Speed"=dword:00000001'
for row in "96 1 x" "144 1.5 x" "192 2 x" "144 1.5 qt" "192 2 qt"; do
  read -r dpi scale path <<<"$row"
  echo "Xft.dpi: $dpi" | xrdb -merge
  if [ "$path" = qt ]; then export VARNOK_QT_PAINTING=1; else unset VARNOK_QT_PAINTING; fi
  start_saver "$SSAVER"
  check_board "x11-$dpi-$path" "$scale" x_shot "$E2E_TMP/x-$dpi-$path.png"
  leave_with_escape
done
unset VARNOK_QT_PAINTING

# --- sway -------------------------------------------------------------------------------
source "$(dirname "$0")/lib/wayland.sh" "$1"
start_sway 1920x1080 1024x768
for scale in 2 1.5; do
  as_user swaymsg output HEADLESS-1 scale "$scale" >/dev/null
  write_user_store '"Speed"=dword:00000001'
  start_program "$PROGRAM" /s
  wait_for_sway_window "Varnok Puzzle" || fail "sway shows no saver at scale $scale"
  check_board "sway-$scale" "$scale" shot HEADLESS-1 "sway-$scale"
  keys x
  wait_exit "$PROGRAM_PID" 30 >/dev/null || fail "the saver did not end on a key at scale $scale"
done
echo "PASS"
