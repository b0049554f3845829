#!/usr/bin/env bash
# The idle starter (--idle) on the desktops it serves, one table of desktops × cases:
#   plain X11 (Xvfb: the X server's screen-saver extension), sway (the KDE idle
#   protocol; ext-idle-notify-v1 where offered), GNOME (headless mutter in a D-Bus
#   session: org.gnome.Mutter.IdleMonitor).
# Each desktop: a second starter ends at once; idle → the saver; input (a key, on GNOME
# moves) → it ends; idle again → the saver again; a move and more idle time never make two; a crashed saver
# leaves the starter watching; while something inhibits idling no saver, after it the
# saver; SIGTERM ends the starter and its saver; the end of the session ends it too.
# Use: idle_starter.sh <path-of-varnok-puzzle>   (VIRTUAL_POINTER, GNOME_SESSION_STUB:
# the test clients; IDLE_DESKTOPS="x11 sway gnome" narrows the table while debugging)

source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/wayland.sh" "$1"
for tool in mutter dbus-run-session xdotool xset; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
[ -x "${GNOME_SESSION_STUB:-}" ] || fail "GNOME_SESSION_STUB names no program"
cp "$GNOME_SESSION_STUB" "$WL_DIR/bin/gnome_session_stub"
chown "$WL_UID:$WL_GID" "$WL_DIR/bin/gnome_session_stub"

DELAY=2
# One step a second: the saver costs the busy machine little.
write_user_store '"Speed"=dword:00000000'

# --- The desktops: start, input, inhibitor, end. ---

start_x11() {
  start_xvfb 1024x768
  X_DISPLAY=$DISPLAY WAYLAND_DISPLAY= SWAYSOCK= SESSION_BUS=
}
leave_x11() { as_user xdotool key x; }
move_x11() { as_user xdotool mousemove_relative 40 30; }
# A video player on plain X11 sets the server's idle timer back now and then.
inhibit_x11() {
  if [ "$1" = on ]; then
    spawn_as_user sh -c 'while :; do xset s reset; sleep 0.5; done'
    INHIBITOR=$LAST_PID
  else
    kill "$INHIBITOR"
  fi
}
end_x11() { kill "${E2E_PIDS[0]}"; }  # the Xvfb of start_xvfb

start_sway_desktop() {
  start_sway 1024x768
  pointer move 500 400
}
leave_sway() { keys x; }
move_sway() { pointer move 520 420; pointer move 540 440; }
# A window that asks the compositor not to idle, as a video player's does.
inhibit_sway() {
  if [ "$1" = on ]; then
    spawn_as_user env QT_QPA_PLATFORM=wayland "$PROGRAM" /c
    INHIBITOR=$LAST_PID
    wait_for_sway_window "Settings for Varnok Puzzle" || fail "sway: no settings window"
    as_user swaymsg '[title="^Settings for Varnok Puzzle"] inhibit_idle open' >/dev/null
  else
    kill "$INHIBITOR"
  fi
}
end_sway() { as_user swaymsg exit >/dev/null 2>&1 || true; }

start_gnome() {
  WAYLAND_DISPLAY=wayland-gnome X_DISPLAY= SWAYSOCK= SESSION_BUS=
  # The session's bus, then mutter on it (as dbus-run-session would, with both
  # processes known to the test so that both end with it).
  spawn_as_user dbus-daemon --session --nofork --address="unix:path=$WL_RUNTIME/bus" >/dev/null 2>&1
  SESSION_BUS=unix:path=$WL_RUNTIME/bus
  local i
  for i in $(seq 1 50); do [ -S "$WL_RUNTIME/bus" ] && break; sleep 0.1; done
  spawn_as_user mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
    --wayland-display "$WAYLAND_DISPLAY" >"$E2E_TMP/mutter.log" 2>&1
  MUTTER=$LAST_PID
  for i in $(seq 1 100); do
    as_user gdbus call --session --dest org.gnome.Mutter.IdleMonitor --object-path \
      /org/gnome/Mutter/IdleMonitor/Core --method org.gnome.Mutter.IdleMonitor.GetIdletime \
      >/dev/null 2>&1 && [ -e "$WL_RUNTIME/$WAYLAND_DISPLAY" ] && break
    sleep 0.1
  done
  [ -e "$WL_RUNTIME/$WAYLAND_DISPLAY" ] || fail "mutter did not start: $(tail -n 5 "$E2E_TMP/mutter.log")"
  rm -f "$WL_DIR/stub"
  mkfifo "$WL_DIR/stub"
  chown "$WL_UID:$WL_GID" "$WL_DIR/stub"
  exec {STUB_FD}<>"$WL_DIR/stub"
  spawn_as_user "$WL_DIR/bin/gnome_session_stub" <"$WL_DIR/stub" >"$WL_DIR/stub.out" 2>&1
  for i in $(seq 1 50); do grep -q ready "$WL_DIR/stub.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "gnome_session_stub: $(cat "$WL_DIR/stub.out")"
}
stub() { echo "$*" >&"$STUB_FD"; sleep 0.15; }
# Mutter 43 headless stops answering at a remote-desktop key event here: the saver is
# left by moving the pointer (the first moves are forgiven).
# Moves until the saver has gone, for up to 5 s: on a busy machine mutter may take a while
# to pass the stub's motion on.
leave_gnome() { local i; for i in $(seq 1 25); do stub move; [ "$(saver_count)" = 0 ] && return; sleep 0.2; done; }
move_gnome() { stub move; stub move; }
inhibit_gnome() { stub inhibit "$1"; }
end_gnome() { kill "$MUTTER"; }

# --- The cases. ---

# The savers this test's user runs, as "pid parent" lines.
# (This test's own copy of the program only: other tests may run savers as the same user.)
savers() { ps -u "$WL_UID" -o pid=,ppid=,args= | awk -v program="$PROGRAM" '$3 == program && $4 == "/s" { print $1, $2 }'; }
saver_count() { savers | wc -l; }

# Waits up to $2 seconds for a saver started by the starter $1; SAVER is its pid.
wait_for_saver() {
  local i
  for i in $(seq 1 $(($2 * 10))); do
    SAVER=$(savers | awk -v p="$1" '$2 == p { print $1 }')
    [ -n "$SAVER" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_no_saver() {
  local i
  for i in $(seq 1 $(($1 * 10))); do [ "$(saver_count)" = 0 ] && return 0; sleep 0.1; done
  return 1
}

# Starts the starter with delay $1; STARTER is its pid, once it watches.
start_starter() {
  local i
  spawn_as_user "$PROGRAM" --idle "$1" >"$E2E_TMP/starter.out" 2>"$E2E_TMP/stderr"
  STARTER=$LAST_PID
  for i in $(seq 1 100); do [ -s "$E2E_TMP/starter.out" ] && break; sleep 0.1; done
  cat "$E2E_TMP/starter.out"
}

run_desktop() {
  local desktop=$1 start=$2 code most now i
  echo "--- $desktop"
  $start
  start_starter $DELAY
  code=0
  as_user timeout 5 "$PROGRAM" --idle $DELAY || code=$?
  [ "$code" = 0 ] || fail "$desktop: a second starter: exit code $code"
  kill -0 "$STARTER" 2>/dev/null || fail "$desktop: the starter ended: $(cat "$E2E_TMP/stderr")"

  wait_for_saver "$STARTER" $((DELAY + 20)) || fail "$desktop: idle started no saver: $(cat "$E2E_TMP/stderr")"
  echo "$desktop: idle → saver"
  sleep 1
  leave_$desktop
  wait_no_saver 15 || fail "$desktop: input did not end the saver: $(cat "$E2E_TMP/stderr" "$WL_DIR/stub.out" 2>/dev/null; tail "$E2E_TMP/mutter.log")"
  echo "$desktop: input → saver ends"

  wait_for_saver "$STARTER" $((DELAY + 20)) || fail "$desktop: idle again started no saver"
  echo "$desktop: idle again → saver again"
  sleep 1
  move_$desktop  # may be forgiven by the saver; the idle time starts again either way
  most=0
  for i in $(seq 1 $((DELAY * 25))); do
    now=$(saver_count)
    [ "$now" -gt "$most" ] && most=$now
    sleep 0.1
  done
  [ "$most" -le 1 ] || fail "$desktop: $most savers ran at once"
  echo "$desktop: never two (most at once: $most)"

  wait_for_saver "$STARTER" $((DELAY + 20)) || fail "$desktop: no saver to crash"
  kill -SEGV "$SAVER"
  wait_no_saver 15 || fail "$desktop: the crashed saver stays"
  sleep 0.5
  kill -0 "$STARTER" 2>/dev/null || fail "$desktop: a crashed saver ended the starter"
  move_$desktop
  wait_for_saver "$STARTER" $((DELAY + 20)) || fail "$desktop: no saver after a crashed one"
  echo "$desktop: a crashed saver → the starter goes on"

  sleep 1
  leave_$desktop
  wait_no_saver 15 || fail "$desktop: input did not end the saver"
  # The inhibitor may take longer than the idle delay to appear (a sanitizer build on a
  # busy machine): once it is in place, a saver started meanwhile is left and one more
  # input starts the idle time again, so that all of it counts with the inhibitor held.
  inhibit_$desktop on
  if [ "$(saver_count)" != 0 ]; then
    sleep 1
    leave_$desktop
    wait_no_saver 15 || fail "$desktop: input did not end the saver"
  fi
  move_$desktop
  for i in $(seq 1 $((DELAY * 30))); do
    [ "$(saver_count)" = 0 ] || fail "$desktop: a saver started while idling was inhibited"
    sleep 0.1
  done
  inhibit_$desktop off
  wait_for_saver "$STARTER" $((DELAY * 2 + 20)) || fail "$desktop: no saver after the inhibitor ended"
  echo "$desktop: inhibitor held → no saver, released → saver"

  kill -TERM "$STARTER"
  wait_exit "$STARTER" 5 >/dev/null || fail "$desktop: SIGTERM did not end the starter"
  [ "$EXIT_CODE" = 0 ] || fail "$desktop: SIGTERM: exit code $EXIT_CODE"
  wait_no_saver 15 || fail "$desktop: the saver outlived the starter"
  echo "$desktop: SIGTERM → starter and saver end"

  start_starter 600
  end_$desktop
  wait_exit "$STARTER" 10 >/dev/null || fail "$desktop: the end of the session did not end the starter"
  [ "$EXIT_CODE" = 0 ] || fail "$desktop: end of session: exit code $EXIT_CODE: $(cat "$E2E_TMP/stderr")"
  echo "$desktop: end of the session → starter ends"
}

for desktop in ${IDLE_DESKTOPS:-x11 sway gnome}; do
  case $desktop in
    x11) run_desktop x11 start_x11 ;;
    sway) run_desktop sway start_sway_desktop ;;
    gnome) run_desktop gnome start_gnome ;;
  esac
done
echo "PASS"
