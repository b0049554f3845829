#!/usr/bin/env bash
# XScreenSaver's real settings program shows the program in its preview pane. It runs
# the programs line with the panel's options and puts its own "--window-id 0x..." last:
# the program must take that order, stay running, and draw the live board in the pane,
# at a desktop scale of 1 and of 2 (Xft.dpi 96 and 192): the pane's size is in device
# pixels, and the board must fill its height at either scale.
# Run (as the daemon must be) by an unprivileged user whose only saver is this program;
# the daemon runs too, or the settings program covers the pane with a warning.
# Use: xscreensaver_preview.sh <path-of-the-program>

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1
for tool in xscreensaver-settings strace; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
# Large enough for the settings window at twice the scale.
start_xvfb 2048x1536
# The line as the settings program writes it once the panel's speed and size are set.
start_xscreensaver_as_user "$PROGRAM" "-root -speed 5 -size 5"

# One row: the settings program started on a desktop of Xft.dpi $1 shows the board.
check_preview() {
  local dpi=$1 pane PID call i x y width height box colours changed board_width board_height settings ours
  echo "--- Xft.dpi $dpi"
  echo "Xft.dpi: $dpi" | xrdb -merge
  # strace runs as root and follows the settings program after it drops to the user.
  strace -f -qq -s 256 -e trace=execve -o "$E2E_TMP/strace-$dpi.log" \
    "${XSS_AS_USER[@]}" xscreensaver-settings >"$E2E_TMP/settings-$dpi.log" 2>&1 &
  local tracer=$!
  E2E_PIDS+=("$tracer")

  pane= PID=
  for i in $(seq 1 300); do
    pane=$(xwininfo -root -tree | awk '/"XScreenSaver Settings Preview"/ { print $1; exit }')
    PID=$(pgrep -f "^$XSS_SHARED/varnok-puzzle " | head -n 1 || true)
    [ -n "$pane" ] && [ -n "$PID" ] && break
    sleep 0.1
  done
  [ -n "$pane" ] || fail "the settings program shows no preview pane: $(tail -n 5 "$E2E_TMP/settings-$dpi.log")"
  [ -n "$PID" ] || fail "the settings program did not start the program: $(tail -n 5 "$E2E_TMP/settings-$dpi.log")"

  # The call: the programs line's options first, then the pane as --window-id in hex.
  call=$(grep -F "execve(\"$XSS_SHARED/varnok-puzzle\"" "$E2E_TMP/strace-$dpi.log" | head -n 1 |
    sed 's/^[0-9]* *execve("[^"]*", \[\(.*\)\], .*$/\1/; s/"//g; s/, / /g')
  echo "called: $call"
  echo "$call" | grep -Eq -- "-root -speed 5 -size 5 --window-id 0x[0-9A-Fa-f]+$" ||
    fail "not the call of the settings program: $call"
  [ "$(( ${call##* } ))" = "$(( pane ))" ] || fail "the window named is ${call##* }, the pane is $pane"

  # Its window lies inside the pane (made once the program has started, however long that
  # takes on a busy machine).
  our_windows() {
    xwininfo -id "$pane" -children | awk '/^ +0x/ { print $1 }' | while read -r id; do
      if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $PID\$"; then echo "$id"; fi
    done
  }
  has_window_in_pane() { [ -n "$(our_windows)" ] || ! kill -0 "$PID" 2>/dev/null; }
  wait_until 30 has_window_in_pane || true
  # It stays: a refusal would end the program at once with status 2.
  kill -0 "$PID" 2>/dev/null || fail "the program ended: $(grep varnok-puzzle "$E2E_TMP/settings-$dpi.log" | tail -n 3)"
  [ -n "$(our_windows)" ] || fail "no window of the program inside the pane $pane"
  ! grep -q "^varnok-puzzle:" "$E2E_TMP/settings-$dpi.log" ||
    fail "the program complained: $(grep "^varnok-puzzle:" "$E2E_TMP/settings-$dpi.log")"
  ! title_shown "Warning" || fail "the settings program shows a warning over the pane"

  # The pane shows the board: picture pixels, the whole board (a board's shape, not a
  # part of a larger one) over the whole height of the pane (scaled down to fit), and it
  # moves, 25 steps a second.
  read -r x y width height < <(xwininfo -id "$pane" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  pane_shot() {
    import -window root png:- | convert - -crop "${width}x$height+$x+$y" +repage "$1"
  }
  # The first picture once the board is drawn: a picture's many colours.
  pane_drawn() { pane_shot "$E2E_TMP/pane1.png" && [ "$(convert "$E2E_TMP/pane1.png" -format '%k' info:)" -ge 500 ]; }
  wait_until 30 pane_drawn || true
  [ -z "${KEEP_SHOTS:-}" ] || import -window root "$KEEP_SHOTS/xscreensaver-preview-$dpi.png"
  box=$(convert "$E2E_TMP/pane1.png" -fill white +opaque black -bordercolor black -border 1 -format '%@' info:)
  colours=$(convert "$E2E_TMP/pane1.png" -format '%k' info:)
  pane_moved() {
    pane_shot "$E2E_TMP/pane2.png"
    [ "$(differing_pixels "$E2E_TMP/pane1.png" "$E2E_TMP/pane2.png")" -gt 0 ]
  }
  wait_until 30 pane_moved || true
  changed=$(differing_pixels "$E2E_TMP/pane1.png" "$E2E_TMP/pane2.png")
  echo "pane ${width}x$height+$x+$y: board $box, $colours colours, $changed pixels changed"
  board_width=$(echo "$box" | sed -n 's/^\([0-9]*\)x.*/\1/p')
  board_height=$(echo "$box" | sed -n 's/^[0-9]*x\([0-9]*\)+.*/\1/p')
  [ -n "$board_height" ] && [ "$board_height" -ge $((height * 9 / 10)) ] ||
    fail "no board filling the pane's height: $box in ${width}x$height"
  # Whole: as wide for its height as the board is (358 x 458 between its borders).
  awk -v w="$board_width" -v h="$board_height" 'BEGIN { r = w / h; exit !(r > 0.74 && r < 0.82) }' ||
    fail "not the whole board: $box in ${width}x$height"
  [ "$colours" -ge 500 ] || fail "the pane shows $colours colours, not a picture"
  [ "$changed" -gt 0 ] || fail "the board in the pane does not move"

  # The settings program ends the preview with its own window.
  settings=$(pgrep -P "$tracer" | head -n 1)
  [ -n "$settings" ] || fail "the settings program is gone"
  kill "$settings"
  process_gone "$PID" 5 || fail "the program still runs after the settings program ended"
}

for dpi in 96 192; do check_preview "$dpi"; done
echo "PASS"
