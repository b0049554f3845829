#!/usr/bin/env bash
# The game's dialogs over its full-screen window take the keyboard: on Wayland (sway
# keeps the focus on a full-screen window, so they are drawn inside it) and on X11
# (sway's Xwayland), one table of the same rows:
#   the congratulation closes on Esc (Return closes the others);
#   the name dialog takes typed letters, stays on Esc (as on X11: its Cancel button is
#   not the escape) and closes on Return with them;
#   the top five stays on Esc (as on X11: it has no cancel) and closes on Return;
# and the real game's top five (T) on Wayland.
# Use: game_dialogs_keys.sh <path-of-varnok-puzzle>   (VIRTUAL_POINTER, GAME_DIALOGS:
# the test clients)

source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/wayland.sh" "$1"
[ -x "${GAME_DIALOGS:-}" ] || fail "GAME_DIALOGS names no program"
cp "$GAME_DIALOGS" "$WL_DIR/bin/game_dialogs"
chown "$WL_UID:$WL_GID" "$WL_DIR/bin/game_dialogs"

start_sway 1024x768
pointer move 1000 740

# Waits up to 30 s for line $1 of the program's output.
said() { grep -qxF "$1" "$WL_DIR/dialogs.out" 2>/dev/null; }
wait_line() {
  wait_until 30 said "$1" ||
    fail "$NAME: no line \"$1\"; the output: $(cat "$WL_DIR/dialogs.out") $(cat "$E2E_TMP/stderr")"
}

# $1: platform; $2: the key that closes the congratulation; $3 the name typed.
# Each key goes to a dialog once the program says that dialog has the focus ("ready N").
# A key that must not close a dialog is judged once a letter typed after it has been
# handled ("handled X"): the program takes its keys in order, so by then it has dealt
# with the key before, and a dialog closed by it would have said so first.
run_row() {
  local platform=$1 key=$2 typed=$3
  NAME="$platform, $key"
  echo "--- $NAME"
  rm -f "$WL_DIR/dialogs.out"
  spawn_as_user env QT_QPA_PLATFORM="$platform" "$WL_DIR/bin/game_dialogs" \
    >"$WL_DIR/dialogs.out" 2>"$E2E_TMP/stderr"
  local program=$LAST_PID
  wait_line "win"
  wait_line "ready 1"
  keys -k "$key"
  wait_line "win closed"
  echo "$NAME: the congratulation closes on $key"
  wait_line "name"
  wait_line "ready 2"
  # All but the last letter, Esc, then the last letter: the name shows whether Esc
  # closed the dialog before that letter came.
  keys "${typed%?}"
  keys -k Escape
  keys "${typed: -1}"
  if ! wait_until 30 said "handled ${typed: -1}"; then
    grep -q "^name closed" "$WL_DIR/dialogs.out" && fail "$NAME: Esc closed the name dialog"
    wait_line "handled ${typed: -1}"
  fi
  ! grep -q "^name closed" "$WL_DIR/dialogs.out" || fail "$NAME: Esc closed the name dialog"
  keys -k Return
  wait_line "name closed: $typed"
  echo "$NAME: the name dialog takes \"$typed\", stays on Esc and closes on Return"
  wait_line "top five"
  wait_line "ready 3"
  # Esc, then a letter, which the top five ignores.
  keys -k Escape
  keys z
  if ! wait_until 30 said "handled z"; then
    said "top five closed" && fail "$NAME: Esc closed the top five"
    wait_line "handled z"
  fi
  ! said "top five closed" || fail "$NAME: Esc closed the top five"
  keys -k Return
  wait_line "top five closed"
  echo "$NAME: the top five stays on Esc and closes on Return"
  wait_exit "$program" 30 >/dev/null || fail "$NAME: the program did not end"
  [ "$EXIT_CODE" = 0 ] || fail "$NAME: exit code $EXIT_CODE: $(cat "$E2E_TMP/stderr")"
}

for platform in ${DIALOG_PLATFORMS:-wayland xcb}; do
  run_row "$platform" Escape Ada
done

# The real game: H, then T shows the top five, which keeps Esc and closes on Return;
# then Esc leaves the game.
NAME="the game on wayland"
echo "--- $NAME"
write_user_store '"Speed"=dword:00000000'
start_program QT_QPA_PLATFORM=wayland "$PROGRAM" /s
wait_for_sway_window "Varnok Puzzle" || fail "$NAME: no saver window"
running() { kill -0 "$PROGRAM_PID" 2>/dev/null; }
board_shown() { [ "$(lit_part "$(shot HEADLESS-1 saver)")" != 0 ]; }
wait_until 30 board_shown || fail "$NAME: the saver shows nothing"
keys h
game_shown() {
  [ "$(convert "$(shot HEADLESS-1 game)" -fill black +opaque red -fill white -opaque red -format '%[fx:mean]' info:)" != 0 ]
}
wait_until 30 game_shown || fail "$NAME: H showed no game (no red frames)"
keys t
wait_until 30 title_bar_shown || fail "$NAME: T showed no top five"
# Esc must neither close the top five nor end the game. Judged once the program has
# handled a pointer move that came after it: onto the top five's OK button, which then
# lights up (its left part, away from the pointer drawn at its right). The game's clock
# stands still under the dialog, so nothing else changes the screen meanwhile.
OK_LEFT=28x18+478+453
before=$(shot HEADLESS-1 before-esc)
keys -k Escape
pointer move 540 468
pointer_sync || fail "$NAME: the pointer client did not answer"
ok_changed() {
  running || return 0
  [ "$(differing_pixels "$before" "$(shot HEADLESS-1 after-esc)" -extract "$OK_LEFT")" -gt 0 ]
}
wait_until 30 ok_changed || fail "$NAME: the top five's OK button did not light up under the pointer"
running || fail "$NAME: Esc over the top five ended the game"
title_bar_shown || fail "$NAME: Esc closed the top five"
keys -k Return
wait_until 30 title_bar_gone || fail "$NAME: Return did not close the top five"
keys -k Escape
wait_exit "$PROGRAM_PID" 30 >/dev/null || fail "$NAME: Esc did not end the game"
[ "$EXIT_CODE" = 0 ] || fail "$NAME: exit code $EXIT_CODE"
echo "$NAME: the top five keeps Esc, closes on Return, then Esc ends the game"
echo "PASS"
