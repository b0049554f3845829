#!/usr/bin/env bash
# The saver on two monitors (Xorg's dummy driver: 1024 x 768 primary, 800 x 600 to its
# right) over a white root: both monitors black but for the board on the primary one,
# a monitor added while it runs is covered too, and activity over the second monitor
# leaves with exit 0.
# Use: two_monitors.sh <path-of-the-program>

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1

start_xorg_dummy
set_dummy_monitor DUMMY0 1024 768 0 0
xrandr --output DUMMY0 --primary
xrandr --fb 1824x768
xsetroot -solid white
PRIMARY=1024x768+0+0
SECOND=800x600+1024+0

# Fraction of area $2 of screenshot $1 that is white.
white_part() {
  convert "$1" -crop "$2" +repage -fill black +opaque white -format '%[fx:mean]' info:
}
# Fraction of area $2 of screenshot $1 that is not black.
lit_part() {
  convert "$1" -crop "$2" +repage -fill white +opaque black -format '%[fx:mean]' info:
}
shot() { import -window root "$E2E_TMP/$1.png" && echo "$E2E_TMP/$1.png"; }
# Whether the screenshot $1 (taken now) shows no white on the monitors at areas $2...
covers() {
  local file area
  file=$(shot "$1") || return 1
  shift
  for area in "$@"; do [ "$(white_part "$file" "$area")" = 0 ] || return 1; done
}

# ---- one monitor, then a second added while the saver runs -----------------------------
"$PROGRAM" /s 2>"$E2E_TMP/stderr" &
SAVER_PID=$!
E2E_PIDS+=("$SAVER_PID")
wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
wait_until 30 covers first "$PRIMARY" || fail "the saver does not cover the primary monitor"
set_dummy_monitor DUMMY1 800 600 1024 0

wait_until 30 covers both "$SECOND" || fail "the monitor added while the saver runs still shows the desktop"
s=$E2E_TMP/both.png
[ "$(lit_part "$s" "$SECOND")" = 0 ] || fail "the second monitor is not all black"
[ "$(white_part "$s" "$PRIMARY")" = 0 ] || fail "the primary monitor shows the desktop"
lit=$(lit_part "$s" "$PRIMARY")
echo "primary lit: $lit"
awk -v l="$lit" 'BEGIN { exit !(l > 0.1 && l < 0.3) }' || fail "no board on the primary monitor ($lit)"
[ -z "${KEEP_SHOTS:-}" ] || cp "$s" "$KEEP_SHOTS/two-monitors.png"

# ---- activity over the second monitor leaves ---------------------------------------------
for at in "1300 300" "1350 320" "1400 340" "1450 360"; do
  kill -0 "$SAVER_PID" 2>/dev/null || break
  xdotool mousemove $at
  sleep 0.3
done
wait_exit "$SAVER_PID" 30 >/dev/null || fail "mouse movement over the second monitor did not end the saver"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE: $(cat "$E2E_TMP/stderr")"

# ---- started with two monitors: both covered from the start ------------------------------
"$PROGRAM" /s 2>"$E2E_TMP/stderr" &
SAVER_PID=$!
E2E_PIDS+=("$SAVER_PID")
wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
if ! wait_until 30 covers start "$PRIMARY" "$SECOND"; then
  s=$E2E_TMP/start.png
  [ "$(white_part "$s" "$SECOND")" = 0 ] || fail "the second monitor shows the desktop at start"
  fail "the primary monitor shows the desktop at start"
fi
kill -TERM "$SAVER_PID"
wait_exit "$SAVER_PID" 30 >/dev/null || fail "still running after SIGTERM"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after SIGTERM"
echo "PASS"
