#!/usr/bin/env bash
# The board on its own Wayland surface and the board painted by Qt put the same pixels
# on the screen: wayland_board_paths draws one saver run (steps of a solve, the finished
# picture, the next puzzle at its new place, a full repaint) both ways on headless sway,
# with screenshots after each chosen step, compared here, at output scales 1 and 2; at
# 1.5 each way's screen after the steps against its own full repaint. Then the real
# saver, drawing on its own surface, ends on a key and on pointer moves.
# Use: wayland_board_paths.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/wayland.sh" "$1"
program=${WAYLAND_BOARD_PATHS:-$(dirname "$1")/tests/wayland_board_paths}
[ -x "$program" ] || fail "no wayland_board_paths at $program"
cp "$program" "$WL_DIR/bin/wayland_board_paths"
mkdir -p "$WL_DIR/shots"
chown -R "$WL_UID:$WL_GID" "$WL_DIR/bin" "$WL_DIR/shots"

start_sway 1024x768
write_user_store '"Speed"=dword:00000005'
# The pointer, which the compositor draws into every screenshot of this program's window,
# rests in the top left corner; the board is looked for without that corner.
pointer move 0 0

# Runs wayland_board_paths as the user; $1 names the run, the rest is its environment.
# DRAWN is what drew the board ("wayland" or "qt"), RATIO Qt's device pixel ratio.
draw_run() {
  local name=$1 answer
  shift
  answer=$(as_user env "$@" "$WL_DIR/bin/wayland_board_paths" "$WL_DIR/shots" "$name" HEADLESS-1 \
    2>"$E2E_TMP/$name.err") || fail "the run $name failed: $(cat "$E2E_TMP/$name.err")"
  DRAWN=$(sed -n 's/^drawn by: //p' <<<"$answer")
  RATIO=$(sed -n 's/^ratio: //p' <<<"$answer")
}

# Fails unless the screenshots $1 and $2 are the same pixel for pixel ($3 says what).
same_shots() {
  local differ
  differ=$(differing_pixels "$1" "$2")
  [ "$differ" = 0 ] && return 0
  [ -n "${KEEP:-}" ] && cp "$1" "$2" "$KEEP"/
  fail "$3: $differ pixels differ"
}

# Rows: the output's mode and scale, and whether the two ways must give the same screens.
# The board has its own surface at each scale: Qt's buffers are whole-numbered (2 at
# 1.5), and so are the board's. At 1.5 sway scales each surface down by itself, the
# board's from its own place and the window's from the window's corner, so their
# pixels are blended apart: there each way is checked against itself only. In every run
# the last screen, a full repaint, equals the one before it.
for row in "1024x768 1 same" "1920x1080 2 same" "1920x1080 1.5 each"; do
  read -r mode scale alike <<<"$row"
  echo "--- $mode at scale $scale"
  as_user swaymsg output HEADLESS-1 mode "$mode" scale "$scale" >/dev/null
  rm -f "$WL_DIR"/shots/*.png
  draw_run own
  [ "$DRAWN" = wayland ] || fail "scale $scale: the board was not on its own surface ($DRAWN)"
  draw_run qt VARNOK_QT_PAINTING=1
  [ "$DRAWN" = qt ] || fail "scale $scale: VARNOK_QT_PAINTING=1 did not give Qt's painting ($DRAWN)"
  awk -v r="$RATIO" -v s="$scale" 'BEGIN { exit !(r >= s) }' || fail "scale $scale: Qt's pixel ratio is $RATIO"

  shots=("$WL_DIR"/shots/own-*.png)
  [ "${#shots[@]}" -ge 9 ] || fail "scale $scale: only ${#shots[@]} screenshots"
  if [ "$alike" = same ]; then
    for own in "${shots[@]}"; do
      qt=${own/own-/qt-}
      [ -f "$qt" ] || fail "no screenshot $(basename "$qt") of Qt's run"
      same_shots "$own" "$qt" "scale $scale, screenshot $(basename "$own") against Qt's painting"
    done
  fi
  for run in own qt; do
    run_shots=("$WL_DIR"/shots/"$run"-*.png)
    last=${run_shots[-1]} before=${run_shots[-2]}
    same_shots "$before" "$last" "scale $scale, $run: the screen after the steps against its full repaint"
  done
  # The whole board on the screen, 358 x 458 logical pixels at the scale.
  box=$(convert "${shots[0]}" -fill black -draw 'rectangle 0,0 63,63' -fill white +opaque black -format '%@' info:)
  awk -v b="$box" -v s="$scale" 'BEGIN { split(b, p, /[x+]/)
        w = int(358 * s + 0.5); h = int(458 * s + 0.5)
        exit !(p[1] >= w - 2 && p[1] <= w + 2 && p[2] >= h - 2 && p[2] <= h + 2) }' || {
    [ -n "${KEEP:-}" ] && cp "${shots[0]}" "$KEEP"/
    fail "scale $scale: no whole board in the first screenshot ($box)"
  }
  echo "scale $scale: ${#shots[@]} screenshots each way ($alike), board $box"
done
as_user swaymsg output HEADLESS-1 mode 1024x768 scale 1 >/dev/null

# The real saver: the board shows, drawn into buffers of its own, and a key or pointer
# moves end it.
for action in key moves; do
  pointer move 1000 740
  start_program "$PROGRAM" /s
  wait_for_sway_window "Varnok Puzzle" || fail "$action: no saver window"
  sleep 1.5
  screen=$(shot HEADLESS-1 saver-$action)
  lit=$(lit_part "$screen")
  awk -v l="$lit" 'BEGIN { exit !(l > 0.1 && l < 0.3) }' || fail "$action: no board on the screen ($lit lit)"
  grep -q 'memfd:varnok-board' "/proc/$PROGRAM_PID/maps" || fail "$action: the board is not drawn into its own buffers"
  case $action in
    key) keys x ;;
    moves)
      # The first move gives the first position seen, the next one is forgiven.
      # The moves go beside the board, where moves over it would not count.
      away=1000
      awk -v b="$(convert "$screen" -fill white +opaque black -format '%@' info:)" \
        'BEGIN { split(b, p, /[x+]/); exit !(p[3] + p[1] / 2 >= 512) }' && away=20
      pointer move "$away" 100
      sleep 0.3
      pointer move "$away" 300
      sleep 0.3
      kill -0 "$PROGRAM_PID" 2>/dev/null || fail "moves: the forgiven move ended the saver"
      pointer move "$away" 500
      ;;
  esac
  wait_exit "$PROGRAM_PID" 10 >/dev/null || fail "$action: the saver did not end"
  [ "$EXIT_CODE" = 0 ] || fail "$action: exit code $EXIT_CODE: $(cat "$E2E_TMP/stderr")"
done
echo "PASS"
