#!/usr/bin/env bash
# The display lost while the name of a new top result is being typed: on Xvfb (the X
# server killed) and on a headless sway (the compositor killed) the result is kept with
# the name typed so far, both tables are stored, and the program ends with exit code 1
# and one line on stderr that says why. The game is known in advance, as for the
# screenshots: the time of day stands still in the program (fixed_clock preloaded), so
# game_solution's clicks solve its board.
# Use: display_lost.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1
[ -r "${FIXED_CLOCK:-}" ] || fail "FIXED_CLOCK names no library"
[ -x "${GAME_SOLUTION:-}" ] || fail "GAME_SOLUTION names no program"
# A sanitizer build wants its runtime first among the libraries; the clock comes first.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
LD_PRELOAD=$FIXED_CLOCK "$GAME_SOLUTION" 5 >"$E2E_TMP/clicks" || fail "no solution of the game"

# The pointer's way through the solution: the middle of each cell of the 5 x 5 board at
# its home on a 1024 x 768 screen, one "X Y" line a click.
awk '!/^#/ { print 332 + 72 * $2 + 36, 154 + 92 * $1 + 46 }' "$E2E_TMP/clicks" >"$E2E_TMP/points"

# The game's red frame at the board's home in screenshot $1.
red_frame() { [ "$(convert "$1" -format '%[hex:p{330,152}]' info: | cut -c1-6)" = FF0000 ]; }

# The first result of the 5 x 5 board in the store: level 1 and the name "Eva", as
# stored bytes (level, 4 bytes; seconds, 4; name length, 1; name); the other table too.
expect_kept_result() {
  local data
  [ -f "$(store_file)" ] || fail "$1: nothing was stored"
  data=$(tr -d '\r' <"$(store_file)" | awk '
    index($0, "\"Score5\"=hex:") == 1 { on = 1; $0 = substr($0, 14) }
    on { more = sub(/\\$/, ""); gsub(/[ \t]/, ""); data = data $0; if (!more) on = 0 }
    END { print data }')
  [[ $data == 01,00,00,00,??,??,??,??,03,45,76,61,* ]] ||
    fail "$1: the result was not kept with its name: Score5=${data:0:60}"
  [ "$(hex_bytes Score4)" = 160 ] || fail "$1: the 4 x 4 table was not stored"
}

# Whether the screenshot $2 differs from $1 in more than $3 pixels: typed letters show
# (more than a blinking caret does), or one dialog took another's place.
differs_by() { [ "$(differing_pixels "$1" "$2")" -gt "$3" ]; }

# The end: exit code 1, and the last line on stderr, said once, says why.
expect_error_end() {
  [ "$EXIT_CODE" = 1 ] || fail "$1: exit code $EXIT_CODE: $(cat "$2")"
  [ "$(grep -c "the display is gone" "$2")" = 1 ] && tail -n 1 "$2" | grep -q "the display is gone" ||
    fail "$1: no line about the display at the end: $(cat "$2")"
}

# --- X11: the X server killed.
start_xvfb 1024x768
XVFB=${E2E_PIDS[-1]}
LD_PRELOAD=$FIXED_CLOCK "$SSAVER" /s 2>"$E2E_TMP/stderr" &
PID=$!
E2E_PIDS+=("$PID")
window=$(wait_for_window "^Varnok Puzzle") || fail "X11: no saver window"
wait_until 30 screen_shows_something || fail "X11: the saver's window shows nothing"
xdotool key --window "$window" h
wait_until 30 in_game || fail "X11: H did not start the game"
windows() { xdotool search --onlyvisible --name '^Varnok Puzzle$' 2>/dev/null | wc -l; }
before=$(windows)
clicks=()
while read -r x y; do clicks+=(mousemove "$x" "$y" click 1); done <"$E2E_TMP/points"
xdotool "${clicks[@]}"
# The congratulation, a box titled as the program, closed with Enter.
wait_until 30 eval '[ "$(windows)" -gt "$before" ]' || fail "X11: no congratulation after the solve"
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
box_focused() {
  local id
  id=$(xdotool getwindowfocus) && [ "$id" != "$window" ] && [ "$(xdotool getwindowname "$id")" = "Varnok Puzzle" ]
}
wait_until 30 box_focused || fail "X11: the congratulation did not get the keyboard focus"
xdotool key Return
name_dialog=$(wait_for_title "You have top score" 30) || fail "X11: no name dialog after the congratulation"
wait_until 30 focused "$name_dialog" || fail "X11: the name dialog did not get the keyboard focus"
import -window root "$E2E_TMP/unnamed.png"
xdotool type --delay 50 Eva
# The display goes once the dialog shows what was typed.
name_shown() { import -window root "$E2E_TMP/named.png" && differs_by "$E2E_TMP/unnamed.png" "$E2E_TMP/named.png" 60; }
wait_until 30 name_shown || fail "X11: the name dialog does not show the letters typed"
kill -KILL "$XVFB"
wait "$XVFB" 2>/dev/null || true
wait_exit "$PID" 30 >/dev/null || fail "X11: the program still runs 30 s after its display went"
expect_kept_result X11
expect_error_end X11 "$E2E_TMP/stderr"
echo "X11: the result kept with the name typed so far, exit code 1"

# --- Wayland: the compositor killed.
source "$(dirname "$0")/lib/wayland.sh"
cp "$FIXED_CLOCK" "$WL_DIR/bin/fixed_clock.so"
start_sway 1024x768
SWAY=${SWAYSOCK%.sock}
SWAY=${SWAY##*.}  # sway-ipc.UID.PID.sock
start_program LD_PRELOAD="$WL_DIR/bin/fixed_clock.so" "$PROGRAM" /s
wait_for_sway_window "Varnok Puzzle" || fail "Wayland: no saver window"
board_shown() { [ "$(lit_part "$(shot HEADLESS-1 saver)")" != 0 ]; }
wait_until 30 board_shown || fail "Wayland: the saver shows nothing"
keys h
wait_until 30 eval 'red_frame "$(shot HEADLESS-1 game)"' || fail "Wayland: H did not start the game"
title_bar_gone || fail "Wayland: the game shows the dialogs' highlight colour before the solve"
while read -r x y; do
  echo "move $x $y 1024 768"
  echo click
done <"$E2E_TMP/points" >&"$POINTER_FD"
# The congratulation, closed with Return; then the name dialog, which takes the typing.
wait_until 60 title_bar_shown || fail "Wayland: no congratulation after the solve"
# A dialog drawn in the window has the keys from its first paint on.
cp "$WL_DIR/dialog.png" "$WL_DIR/congratulation.png"
keys -k Return
# The name dialog in the congratulation's place: the screen changes, and a title bar shows.
name_dialog_shown() { title_bar_shown && differs_by "$WL_DIR/congratulation.png" "$WL_DIR/dialog.png" 1000; }
wait_until 30 name_dialog_shown || fail "Wayland: no name dialog after the congratulation"
cp "$WL_DIR/dialog.png" "$WL_DIR/unnamed.png"
keys Eva
name_shown() { differs_by "$WL_DIR/unnamed.png" "$(shot HEADLESS-1 named)" 60; }
wait_until 30 name_shown || fail "Wayland: the name dialog does not show the letters typed"
kill -KILL "$SWAY"
wait "$SWAY" 2>/dev/null || true
wait_exit "$PROGRAM_PID" 30 >/dev/null || fail "Wayland: the program still runs 30 s after its display went"
XDG_CONFIG_HOME=$WL_DIR/config expect_kept_result Wayland
expect_error_end Wayland "$E2E_TMP/stderr"
echo "Wayland: the result kept with the name typed so far, exit code 1"
echo "PASS"
