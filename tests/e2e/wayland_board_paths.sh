#!/usr/bin/env bash
# The board on its own Wayland surface and the board painted by Qt put the same pixels
# on the screen: wayland_board_paths draws one saver run (steps of a solve, the finished
# picture, the next puzzle at its new place) both ways on headless sway, with screenshots
# after each chosen step, compared here. Then the real saver, drawing that way, ends on
# a key and on pointer moves.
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

drawn=$(as_user "$WL_DIR/bin/wayland_board_paths" "$WL_DIR/shots" own HEADLESS-1 2>"$E2E_TMP/own.err") ||
  fail "the run on its own surface failed: $(cat "$E2E_TMP/own.err")"
[ "$drawn" = "drawn by: wayland" ] || fail "the board was not on its own surface ($drawn)"
drawn=$(as_user env VARNOK_QT_PAINTING=1 "$WL_DIR/bin/wayland_board_paths" "$WL_DIR/shots" qt HEADLESS-1 \
  2>"$E2E_TMP/qt.err") || fail "the run painted by Qt failed: $(cat "$E2E_TMP/qt.err")"
[ "$drawn" = "drawn by: qt" ] || fail "VARNOK_QT_PAINTING=1 did not give Qt's painting ($drawn)"

count=0
for own in "$WL_DIR"/shots/own-*.png; do
  qt=${own/own-/qt-}
  [ -f "$qt" ] || fail "no screenshot $(basename "$qt") of Qt's run"
  differ=$(differing_pixels "$own" "$qt")
  if [ "$differ" != 0 ]; then
    [ -n "${KEEP:-}" ] && cp "$own" "$qt" "$KEEP"/
    fail "screenshot $(basename "$own"): $differ pixels differ from Qt's painting"
  fi
  count=$((count + 1))
done
[ "$count" -ge 8 ] || fail "only $count screenshots"
lit=$(lit_part "$WL_DIR/shots/own-01.png")
awk -v l="$lit" 'BEGIN { exit !(l > 0.1 && l < 0.3) }' || fail "no board in the first screenshot ($lit lit)"
echo "$count screenshots alike"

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
