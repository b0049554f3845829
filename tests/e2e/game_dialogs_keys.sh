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

# Waits up to 10 s for line $1 of the program's output.
wait_line() {
  local i
  for i in $(seq 1 100); do grep -qxF "$1" "$WL_DIR/dialogs.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "$NAME: no line \"$1\"; the output: $(cat "$WL_DIR/dialogs.out") $(cat "$E2E_TMP/stderr")"
}

# $1: platform; $2: the key that closes the congratulation; $3 the name typed.
run_row() {
  local platform=$1 key=$2 typed=$3
  NAME="$platform, $key"
  echo "--- $NAME"
  rm -f "$WL_DIR/dialogs.out"
  spawn_as_user env QT_QPA_PLATFORM="$platform" "$WL_DIR/bin/game_dialogs" \
    >"$WL_DIR/dialogs.out" 2>"$E2E_TMP/stderr"
  local program=$LAST_PID
  wait_line "win"
  sleep 1
  keys -k "$key"
  wait_line "win closed"
  echo "$NAME: the congratulation closes on $key"
  wait_line "name"
  sleep 1
  keys "$typed"
  keys -k Escape
  sleep 1
  ! grep -q "^name closed" "$WL_DIR/dialogs.out" || fail "$NAME: Esc closed the name dialog"
  keys -k Return
  wait_line "name closed: $typed"
  echo "$NAME: the name dialog takes \"$typed\", stays on Esc and closes on Return"
  wait_line "top five"
  sleep 1
  keys -k Escape
  sleep 1
  ! grep -qxF "top five closed" "$WL_DIR/dialogs.out" || fail "$NAME: Esc closed the top five"
  keys -k Return
  wait_line "top five closed"
  echo "$NAME: the top five stays on Esc and closes on Return"
  wait_exit "$program" 10 >/dev/null || fail "$NAME: the program did not end"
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
sleep 1.5
keys h
sleep 1
keys t
sleep 1
keys -k Escape
sleep 1
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "$NAME: Esc over the top five ended the game"
keys -k Return
sleep 1
keys -k Escape
wait_exit "$PROGRAM_PID" 10 >/dev/null || fail "$NAME: Return did not close the top five (Esc did not end the game)"
[ "$EXIT_CODE" = 0 ] || fail "$NAME: exit code $EXIT_CODE"
echo "$NAME: the top five keeps Esc, closes on Return, then Esc ends the game"
echo "PASS"
