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
  local first second lit board try
  # A window may take a moment to settle full screen where it belongs.
  for try in $(seq 1 10); do
    first=$(shot HEADLESS-1 first)
    second=
    [ -n "${TWO_OUTPUTS:-}" ] && second=$(shot HEADLESS-2 second)
    [ "$(desktop_part "$first")" = 0 ] && { [ -z "$second" ] || [ "$(desktop_part "$second")" = 0 ]; } && break
    sleep 0.3
  done
  board=$(convert "$first" -fill white +opaque black -format '%@' info:)
  AWAY_X=1000
  awk -v b="$board" 'BEGIN { split(b, p, /[x+]/); exit !(p[3] + p[1] / 2 >= 512) }' && AWAY_X=20
  [ "$(desktop_part "$first")" = 0 ] || fail "$1: the primary output shows the desktop"
  lit=$(lit_part "$first")
  awk -v l="$lit" 'BEGIN { exit !(l > 0.1 && l < 0.3) }' || fail "$1: no board on the primary output ($lit lit)"
  if [ -n "$second" ]; then
    [ "$(desktop_part "$second")" = 0 ] || fail "$1: the second output shows the desktop"
    [ "$(lit_part "$second")" = 0 ] || fail "$1: the second output is not all black"
  fi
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
  sleep 1.5
  check_covered "$name"
  ! cursor_shows_at HEADLESS-1 1000 740 || fail "$name: the pointer shows over the saver at start"
  # The first move after the start is never activity: natively it gives the first
  # position seen (the pointer rested where the window opened), and the next one is
  # forgiven; Xwayland reports the resting place as a move at the start, so there this
  # first move is the forgiven one. Moves over the board would not count: they go beside
  # it, or over the second output.
  local moves=("$AWAY_X 100" "$AWAY_X 300" "$AWAY_X 500")
  [ "$outputs" = 2 ] && moves=("1300 300" "1350 320" "1400 340")
  if [ "$action" != H ]; then
    pointer move ${moves[0]}
    sleep 0.3
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "$name: the first move ended the saver"
    if [ "$outputs" = 2 ]; then
      ! cursor_shows_at HEADLESS-2 276 300 || fail "$name: the pointer shows over the second output"
    fi
  fi
  case $action in
    moves)
      pointer move ${moves[1]}
      if [ "$platform" = wayland ]; then
        sleep 0.3
        kill -0 "$PROGRAM_PID" 2>/dev/null || fail "$name: the forgiven move ended the saver"
        pointer move ${moves[2]}
      else
        # Whether Xwayland reported the resting place before the first move depends on
        # how soon the window was mapped: if it did not, this move was the forgiven one.
        local i
        for i in $(seq 1 10); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$PROGRAM_PID" 2>/dev/null && pointer move ${moves[2]}
      fi
      ;;
    click) pointer click ;;
    X) keys x ;;
    H)
      keys h
      # The game's red frames, within 5 s of the key (the pointer stays where it is).
      local game red=0 until=$((SECONDS + 5))
      while :; do
        kill -0 "$PROGRAM_PID" 2>/dev/null || fail "$name: H ended the saver"
        game=$(shot HEADLESS-1 game)
        red=$(convert "$game" -fill black +opaque red -fill white -opaque red -format '%[fx:mean]' info:)
        [ "$red" != 0 ] || [ "$SECONDS" -ge "$until" ] && break
        sleep 0.2
      done
      [ "$red" != 0 ] || fail "$name: H showed no game within 5 s (no red frames)"
      keys -k Escape
      ;;
  esac
  wait_exit "$PROGRAM_PID" 10 >/dev/null || fail "$name: the saver did not end"
  [ "$EXIT_CODE" = 0 ] || fail "$name: exit code $EXIT_CODE: $(cat "$E2E_TMP/stderr")"
}

for outputs in ${TABLE_OUTPUTS:-1 2}; do
  [ "$outputs" = 2 ] && add_output
  for platform in ${TABLE_PLATFORMS:-wayland xcb}; do
    for action in moves H click X; do run_case "$platform" "$outputs" "$action"; done
  done
done
echo "PASS"
