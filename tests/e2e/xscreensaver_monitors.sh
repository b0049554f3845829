#!/usr/bin/env bash
# XScreenSaver on two monitors (Xorg's dummy driver) of a desktop at twice the scale
# (Xft.dpi 192): the daemon runs a copy of the program with "-root" in its window on each
# monitor, and each copy shows the whole board inside its monitor, scaled down to the
# monitor's height as at 96 dpi, on black, nothing of the desktop left.
# Use: xscreensaver_monitors.sh <path-of-the-program>

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1

start_xorg_dummy
set_dummy_monitor DUMMY0 1024 768 0 0
xrandr --output DUMMY0 --primary
set_dummy_monitor DUMMY1 1000 768 1024 0
xrandr --fb 2024x768
xsetroot -solid white
echo "Xft.dpi: 192" | xrdb -merge
start_xscreensaver_as_user "$PROGRAM" "-root -speed 5"

as_xscreensaver_user xscreensaver-command -activate >/dev/null || fail "the daemon refused to activate"
copies=0
for i in $(seq 1 100); do
  copies=$(pgrep -fc "^$XSS_SHARED/varnok-puzzle -root" || true)
  [ "$copies" -ge 2 ] && break
  sleep 0.1
done
[ "$copies" = 2 ] || fail "$copies copies of the program, not one a monitor: $(tail -n 5 "$E2E_TMP/daemon.log")"

# Each monitor: a board 768 device pixels high at most (384 logical), as wide as a board
# is for its height (358 x 458 between its borders), inside the monitor; no white.
# $boards holds the lit box of each monitor.
boards_whole() {
  awk -v b="$boards" 'BEGIN { n = split(b, m, " "); if (n != 2) exit 1
    for (i = 1; i <= 2; i++) { split(m[i], p, /[x+]/)
      if (p[2] < 700 || p[2] > 768 || p[1] / p[2] < 0.74 || p[1] / p[2] > 0.82) exit 1 }
    exit 0 }'
}
boards=
for i in $(seq 1 50); do
  import -window root "$E2E_TMP/shot.png"
  boards=
  for monitor in 1024x768+0+0 1000x768+1024+0; do
    boards+="$(convert "$E2E_TMP/shot.png" -crop "$monitor" +repage -fill white +opaque black \
      -bordercolor black -border 1 -format '%@' info: 2>/dev/null) "
  done
  white=$(convert "$E2E_TMP/shot.png" -fill black +opaque white -format '%[fx:mean]' info:)
  boards_whole && [ "$white" = 0 ] && break
  sleep 0.2
done
echo "boards: $boards; white part of the screen: $white"
[ -z "${KEEP_SHOTS:-}" ] || cp "$E2E_TMP/shot.png" "$KEEP_SHOTS/xscreensaver-monitors.png"
boards_whole || fail "not a whole board scaled to each monitor: $boards"
[ "$white" = 0 ] || fail "the desktop still shows: $white of the screen is white"

as_xscreensaver_user xscreensaver-command -deactivate >/dev/null || fail "the daemon refused to deactivate"
for i in $(seq 1 50); do
  [ "$(pgrep -fc "^$XSS_SHARED/varnok-puzzle -root" || true)" = 0 ] && break
  sleep 0.1
done
[ "$(pgrep -fc "^$XSS_SHARED/varnok-puzzle -root" || true)" = 0 ] || fail "copies still run after the daemon deactivated"
echo "PASS"
