#!/usr/bin/env bash
# The saver on screens other than the usual: on a portrait screen (768 x 1024) nothing
# but the board shows, as on a landscape one; a display of 8 bits per pixel, on which
# Qt's widgets cannot draw, is refused with one line and exit code 2, as no display is.
# Use: saver_screens.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

start_xvfb 768x1024
write_store '"Speed"=dword:00000000' '"Number"=dword:00000001'
"$SSAVER" /s 2>"$E2E_TMP/stderr" &
SAVER_PID=$!
E2E_PIDS+=("$SAVER_PID")
wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
# The bounding box of all that is not black, once the board has been drawn (a screen
# half drawn could hide more; the board steps once a second, so the screen is seldom
# still for two screenshots): the board (360 x 460) alone.
box=
board_drawn() {
  local width height
  import -window root "$E2E_TMP/portrait.png" || return 1
  box=$(convert "$E2E_TMP/portrait.png" -format '%@' info:) || return 1
  IFS='x+' read -r width height _ <<<"$box"
  [ "$width" -ge 250 ] && [ "$height" -ge 350 ]
}
wait_until 30 board_drawn || fail "no board on the portrait screen: $box"
echo "portrait: shown $box"
width=${box%%x*}
rest=${box#*x}
height=${rest%%+*}
[ "$width" -le 360 ] && [ "$height" -le 460 ] ||
  fail "more than the board shows on the portrait screen: $box"
kill "$SAVER_PID" 2>/dev/null || true
wait "$SAVER_PID" 2>/dev/null || true

# 8 bits per pixel.
start_xvfb 1024x768 8
for mode in /s /c; do
  code=0
  (ulimit -c 0; timeout 60 "$SSAVER" "$mode" >"$E2E_TMP/out" 2>"$E2E_TMP/err") || code=$?
  [ "$code" = 2 ] || fail "8-bit display, $mode: exit code $code, stderr: $(head -c 600 "$E2E_TMP/err")"
  [ "$(wc -l <"$E2E_TMP/err")" = 1 ] || fail "8-bit display, $mode: expected one line, got: $(head -c 600 "$E2E_TMP/err")"
  echo "8-bit display, $mode: $(cat "$E2E_TMP/err")"
done
echo "PASS"
