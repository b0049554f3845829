#!/usr/bin/env bash
# The saver in a Wayland session (headless sway): natively and on Xwayland, with one
# output and with two, left by pointer moves, a click or a key, or turned into the game
# with H and left with Esc. Each time: every output covered (the board on the primary,
# black on the other), no pointer drawn over the saver from its first frame nor over the
# second output, and exit code 0. With two outputs natively, H is pressed while the
# pointer rests on the second: the game must still show on the first within moments.
# Use: wayland_table.sh <path-of-varnok-puzzle>   (VIRTUAL_POINTER: the pointer client;
# TABLE_OUTPUTS="2", TABLE_PLATFORMS="xcb" narrow the table while debugging)

source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/wayland.sh" "$1"

start_sway 1024x768 800x600
# One step a second: the board rarely changes between two screenshots.
write_user_store '"Speed"=dword:00000000'

# The check of the cursor check: over the bare desktop the pointer is seen.
pointer move 1000 740
cursor_shows_at HEADLESS-1 1000 740 || fail "the pointer is not seen over the desktop"

# Checks what the outputs show; $1 names the case. Sets AWAY_X, a column of the primary
# output away from the board.
check_covered() {
  local first board fault=
  # What is wrong with the outputs now, nothing when all is right.
  covered_fault() {
    local lit second
    first=$(shot HEADLESS-1 first) || { echo "no screenshot"; return; }
    second=
    [ -n "${TWO_OUTPUTS:-}" ] && { second=$(shot HEADLESS-2 second) || { echo "no screenshot"; return; }; }
    [ "$(desktop_part "$first")" = 0 ] || { echo "the primary output shows the desktop"; return; }
    lit=$(lit_part "$first")
    awk -v l="$lit" 'BEGIN { exit !(l > 0.1 && l < 0.3) }' || { echo "no board on the primary output ($lit lit)"; return; }
    if [ -n "$second" ]; then
      [ "$(desktop_part "$second")" = 0 ] || { echo "the second output shows the desktop"; return; }
      [ "$(lit_part "$second")" = 0 ] || { echo "the second output is not all black"; return; }
    fi
  }
  covered() { fault=$(covered_fault) && [ -z "$fault" ]; }
  # A window may take a while to settle full screen where it belongs on a busy machine.
  wait_until 30 covered || fail "$1: $fault"
  first=$WL_DIR/first.png
  board=$(convert "$first" -fill white +opaque black -format '%@' info:)
  AWAY_X=1000
  if awk -v b="$board" 'BEGIN { split(b, p, /[x+]/); exit !(p[3] + p[1] / 2 >= 512) }'; then AWAY_X=20; fi
}

run_case() {
  local platform=$1 outputs=$2 action=$3 name="$1, $2 output(s), $3" settings=()
  echo "--- $name"
  [ "$platform" = xcb ] && settings=(QT_QPA_PLATFORM=xcb)
  # Resting where the saver opens (its first position, not activity), in a corner the
  # board seldom reaches.
  pointer move 1000 740
  # Under Xwayland the compositor puts the saver's window on the output that has the
  # focus (a managed X window cannot choose): the primary one, as after a login.
  as_user swaymsg focus output HEADLESS-1 >/dev/null
  # Natively the game must show at once on the first output also while the pointer rests
  # on the second, with no cursor drawn over the game's output.
  [ "$platform" = wayland ] && [ "$outputs" = 2 ] && [ "$action" = H ] && pointer move 1300 300
  start_program "${settings[@]}" "$PROGRAM" /s
  wait_for_sway_window "Varnok Puzzle" || fail "$name: no saver window"
  check_covered "$name"
  ! cursor_shows_at HEADLESS-1 1000 740 || fail "$name: the pointer shows over the saver at start"
  # The first move after the start is never activity: natively it gives the first
  # position seen (the pointer rested where the window opened), and the next one is
  # forgiven; Xwayland reports the resting place as a move at the start, so there this
  # first move is the forgiven one. Moves over the board would not count: they go beside
  # it, or over the second output.
  local moves=("$AWAY_X 100" "$AWAY_X 300" "$AWAY_X 500")
  [ "$outputs" = 2 ] && moves=("1300 300" "1350 320" "1400 340")
  # A move that must not end the saver is judged once the compositor has passed it on
  # and the saver has drawn two more steps: it has had its chance to act on it.
  if [ "$action" != H ]; then
    pointer move ${moves[0]}
    pointer_sync || fail "$name: the pointer client did not answer"
    runs_on_after_two_steps HEADLESS-1 || fail "$name: the first move ended the saver"
    if [ "$outputs" = 2 ]; then
      ! cursor_shows_at HEADLESS-2 276 300 || fail "$name: the pointer shows over the second output"
    fi
  fi
  case $action in
    moves)
      pointer move ${moves[1]}
      if [ "$platform" = wayland ]; then
        pointer_sync || fail "$name: the pointer client did not answer"
        runs_on_after_two_steps HEADLESS-1 || fail "$name: the forgiven move ended the saver"
        pointer move ${moves[2]}
      else
        # Whether Xwayland reported the resting place before the first move depends on
        # how soon the window was mapped: if it did not, this move was the forgiven one.
        # Either way the saver ends: with this move, or with the next one.
        pointer_sync || fail "$name: the pointer client did not answer"
        runs_on_after_two_steps HEADLESS-1 && pointer move ${moves[2]}
      fi
      ;;
    click) pointer click ;;
    X) keys x ;;
    H)
      keys h
      game_shown() {
        local game
        game=$(shot HEADLESS-1 game) || return 1
        [ "$(convert "$game" -fill black +opaque red -fill white -opaque red -format '%[fx:mean]' info:)" != 0 ]
      }
      # Within 15 s of the key, on a busy machine too: a game that waits for the pointer to
      # come to its output takes far longer.
      wait_until 15 eval 'game_shown || ! kill -0 "$PROGRAM_PID"' || fail "$name: H showed no game within 15 s (no red frames)"
      kill -0 "$PROGRAM_PID" 2>/dev/null || fail "$name: H ended the saver"
      keys -k Escape
      ;;
  esac
  wait_exit "$PROGRAM_PID" 30 >/dev/null || fail "$name: the saver did not end"
  [ "$EXIT_CODE" = 0 ] || fail "$name: exit code $EXIT_CODE: $(cat "$E2E_TMP/stderr")"
}

for outputs in ${TABLE_OUTPUTS:-1 2}; do
  [ "$outputs" = 2 ] && add_output
  for platform in ${TABLE_PLATFORMS:-wayland xcb}; do
    for action in moves H click X; do run_case "$platform" "$outputs" "$action"; done
  done
done
echo "PASS"
