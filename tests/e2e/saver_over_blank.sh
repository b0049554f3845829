#!/usr/bin/env bash
# Started while the X server's own screen saver blanks the screen (as xss-lock starts it
# with `xset s`), the saver ends the blank, which would hide it until the first move of
# the mouse, and keeps it off while it runs, even when the X server's idle time passes
# again. Xvfb's blank draws nothing, so the X server's state is read instead of pixels.
# Use: saver_over_blank.sh <path-of-the-program>   (X_SAVER_STATE: the state helper)

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1
STATE=${X_SAVER_STATE:-$(dirname "$PROGRAM")/tests/x_saver_state}
[ -x "$STATE" ] || fail "no x_saver_state helper at $STATE"

start_xvfb 1024x768
xset s 2 2
xset s activate
x_saver_is() { [ "$("$STATE")" = "$1" ]; }
wait_until 30 x_saver_is on || fail "the X server's screen saver did not come on"

"$PROGRAM" /s 2>"$E2E_TMP/stderr" &
PID=$!
E2E_PIDS+=("$PID")
wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
wait_until 30 x_saver_is off || fail "the X server's blank stays over the saver"
# The X server would blank again after 2 s without input: a window of twice that, from
# the moment the saver had turned the blank off, in which it must not come back.
sleep 4
[ "$("$STATE")" = off ] || fail "the X server's blank came back over the saver"
kill -0 "$PID" || fail "the saver ended"
kill -TERM "$PID"
wait_exit "$PID" 30 >/dev/null || fail "still running after SIGTERM"
# Once the saver has ended, the X server's own saver works as before.
wait_until 30 x_saver_is on || fail "the X server's screen saver stays suspended after the saver"
echo "PASS"
