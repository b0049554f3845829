#!/usr/bin/env bash
# The real screen-saver daemon hosts the program: XScreenSaver on Xvfb, run (as it must
# be) by an unprivileged user whose only screen saver is this program with "-root".
# Activating it shows the board in the daemon's window, with no top-level window of
# ours, at its size for the desktop's scale (Xft.dpi 96 and 192); deactivating it ends
# the program.
# Use: xscreensaver_daemon.sh <path-of-the-program>

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1
start_xvfb 2048x1536
xsetroot -solid white
start_xscreensaver_as_user "$PROGRAM" "-root -speed 5"

# Rows: Xft.dpi, the board's size on the screen in device pixels (358 x 458 logical
# pixels at the scale, whole on the screen).
for row in "96 3[0-9][0-9]x4[0-9][0-9]+*" "192 71[0-9]x91[0-9]+*"; do
  read -r dpi board <<<"$row"
  echo "--- Xft.dpi $dpi"
  echo "Xft.dpi: $dpi" | xrdb -merge
  as_xscreensaver_user xscreensaver-command -activate >/dev/null || fail "the daemon refused to activate"
  # The program by its own path, a copy in this test's folder: no other test's run.
  hosted_pid() { PID=$(pgrep -f "^$XSS_SHARED/varnok-puzzle -root" | head -n 1) && [ -n "$PID" ]; }
  PID=
  wait_until 30 hosted_pid || fail "the daemon did not start the program: $(tail -n 5 "$E2E_TMP/daemon.log")"
  echo "hosted program: $PID, running as user $(ps -o uid= -p "$PID" | tr -d ' ')"

  # The board in the daemon's black window: a board-sized picture on black, no white.
  box= white=
  board_shown() {
    import -window root "$E2E_TMP/shot.png" || return 1
    box=$(convert "$E2E_TMP/shot.png" -fill white +opaque black -bordercolor black -border 1 -format '%@' info: 2>/dev/null)
    white=$(convert "$E2E_TMP/shot.png" -fill black +opaque white -format '%[fx:mean]' info:)
    case $box in $board) [ "$white" = 0 ] ;; *) return 1 ;; esac
  }
  # The last try's box and white part tell what went wrong.
  wait_until 30 board_shown || true
  echo "board: $box (white part of the screen: $white)"
  case $box in $board) ;; *) fail "no board of $board on the daemon's screen: $box" ;; esac
  [ "$white" = 0 ] || fail "the desktop still shows: $white of the screen is white"
  [ -z "${KEEP_SHOTS:-}" ] || cp "$E2E_TMP/shot.png" "$KEEP_SHOTS/xscreensaver-$dpi.png"

  # The daemon labels its own window with the program's process id; every other window
  # with that id would be one of ours at the top level. Ours lies inside the daemon's.
  daemon_window=$(xwininfo -root -children | awk '/"XScreenSaver"/ { print $1; exit }')
  [ -n "$daemon_window" ] || fail "no window of the daemon"
  top_level=$(xwininfo -root -children | awk '/^ +0x/ { print $1 }' | while read -r id; do
    [ "$id" = "$daemon_window" ] && continue
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $PID\$"; then echo "$id"; fi
  done)
  [ -z "$top_level" ] || fail "top-level windows of the hosted program: $top_level"
  children=$(xwininfo -id "$daemon_window" -children | grep -c '^ \+0x' || true)
  [ "$children" -ge 1 ] || fail "nothing of ours inside the daemon's window"

  as_xscreensaver_user xscreensaver-command -deactivate >/dev/null || fail "the daemon refused to deactivate"
  process_gone "$PID" 30 || fail "the program still runs after the daemon deactivated"
done
echo "PASS"
