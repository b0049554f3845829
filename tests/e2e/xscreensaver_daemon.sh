#!/usr/bin/env bash
# The real screen-saver daemon hosts the program: XScreenSaver on Xvfb, run (as it must
# be) by an unprivileged user whose only screen saver is this program with "-root".
# Activating it shows the board in the daemon's window, with no top-level window of
# ours; deactivating it ends the program.
# Use: xscreensaver_daemon.sh <path-of-the-program>

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1
command -v xscreensaver >/dev/null || skip "xscreensaver is not installed"
command -v setpriv >/dev/null || skip "setpriv is not installed"
[ "$(id -u)" = 0 ] || skip "needs root to run the daemon as another, unprivileged user"
USER_ID=65534  # nobody

start_xvfb 1024x768
xsetroot -solid white

# A folder the unprivileged user may read: the program, its home and its runtime folder.
SHARED="$E2E_TMP/daemon"
mkdir -p "$SHARED"
chmod 755 "$E2E_TMP" "$SHARED"
cp "$PROGRAM" "$SHARED/varnok-puzzle"
mkdir -p "$SHARED/home" "$SHARED/runtime"
chmod 700 "$SHARED/runtime"
cat >"$SHARED/home/.xscreensaver" <<CONF
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
grabDesktopImages: False
timeout:	1:00:00
programs:	"Varnok Puzzle" $SHARED/varnok-puzzle -root -speed 5 \n
CONF
chown -R "$USER_ID:$USER_ID" "$SHARED/home" "$SHARED/runtime"

as_user() {
  setpriv --reuid="$USER_ID" --regid="$USER_ID" --clear-groups \
    env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$SHARED/home" XDG_RUNTIME_DIR="$SHARED/runtime" "$@"
}

as_user xscreensaver --no-splash >"$E2E_TMP/daemon.log" 2>&1 &
E2E_PIDS+=($!)
for i in $(seq 1 100); do
  as_user xscreensaver-command -time >/dev/null 2>&1 && break
  sleep 0.1
done
as_user xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon did not start: $(tail -n 5 "$E2E_TMP/daemon.log")"

as_user xscreensaver-command -activate >/dev/null || fail "the daemon refused to activate"
PID=
for i in $(seq 1 100); do
  PID=$(pgrep -f "^$SHARED/varnok-puzzle -root" | head -n 1 || true)
  [ -n "$PID" ] && break
  sleep 0.1
done
[ -n "$PID" ] || fail "the daemon did not start the program: $(tail -n 5 "$E2E_TMP/daemon.log")"
echo "hosted program: $PID, running as user $(ps -o uid= -p "$PID" | tr -d ' ')"

# The board in the daemon's black window: a board-sized picture on black, no white.
box=
for i in $(seq 1 50); do
  import -window root "$E2E_TMP/shot.png"
  box=$(convert "$E2E_TMP/shot.png" -fill white +opaque black -bordercolor black -border 1 -format '%@' info: 2>/dev/null)
  white=$(convert "$E2E_TMP/shot.png" -fill black +opaque white -format '%[fx:mean]' info:)
  case $box in 3[0-9][0-9]x4[0-9][0-9]+*) [ "$white" = 0 ] && break ;; esac
  sleep 0.2
done
echo "board: $box (white part of the screen: $white)"
case $box in 3[0-9][0-9]x4[0-9][0-9]+*) ;; *) fail "no board on the daemon's screen: $box" ;; esac
[ "$white" = 0 ] || fail "the desktop still shows: $white of the screen is white"
[ -z "${KEEP_SHOTS:-}" ] || cp "$E2E_TMP/shot.png" "$KEEP_SHOTS/xscreensaver.png"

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

as_user xscreensaver-command -deactivate >/dev/null || fail "the daemon refused to deactivate"
for i in $(seq 1 50); do
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
! kill -0 "$PID" 2>/dev/null || fail "the program still runs after the daemon deactivated"
echo "PASS"
