#!/usr/bin/env bash
# One full-screen saver per user and display: a second /s while one runs ends at once
# with exit code 0 and no window, however DISPLAY spells the display; the settings dialog, the hosted mode and a saver on
# another display still start; once the first has gone, by leaving or by being killed,
# the next /s runs.
# Use: saver_one_copy.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

start_xvfb 800x600
FIRST_DISPLAY=$DISPLAY
start_saver "$SSAVER"
FIRST=$SAVER_PID

# A second copy on the same display, in each spelling of it.
number=${DISPLAY#:}
windows_before=$(xdotool search --onlyvisible --name "^Varnok Puzzle" | wc -l)
for spelling in ":$number" ":$number.0" "unix:$number" "unix:$number.0" ":0$number"; do
  started=$(date +%s%N)
  code=0
  DISPLAY=$spelling timeout 10 "$SSAVER" /s 2>"$E2E_TMP/second.err" || code=$?
  took_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  [ "$code" = 0 ] || fail "the second /s on $spelling: exit code $code: $(cat "$E2E_TMP/second.err")"
  [ "$took_ms" -lt 2000 ] || fail "the second /s on $spelling took $took_ms ms to end"
  [ ! -s "$E2E_TMP/second.err" ] || fail "the second /s on $spelling wrote: $(cat "$E2E_TMP/second.err")"
  [ "$(xdotool search --onlyvisible --name "^Varnok Puzzle" | wc -l)" = "$windows_before" ] ||
    fail "the second /s on $spelling left a window"
  kill -0 "$FIRST" 2>/dev/null || fail "the second /s on $spelling ended the first"
done

# The settings dialog and the hosted mode are not held back.
"$SSAVER" /c &
CONFIG=$!
E2E_PIDS+=("$CONFIG")
wait_for_window "^Settings for Varnok Puzzle" >/dev/null || fail "/c opened no dialog while /s runs"
kill "$CONFIG"
"$SSAVER" -root 2>"$E2E_TMP/hosted.err" &
HOSTED=$!
E2E_PIDS+=("$HOSTED")
# The hosted mode draws on the root window, under the saver: nothing to see. A second
# saver would end before it sets up its display; this one has passed that point once Qt
# has loaded its X platform plugin, and must still run a moment later.
platform_loaded() { grep -q 'libqxcb' "/proc/$HOSTED/maps"; }
wait_until 30 eval 'platform_loaded || ! kill -0 "$HOSTED"' || fail "-root did not start up in 30 s"
sleep 0.5
kill -0 "$HOSTED" 2>/dev/null || fail "-root ended while /s runs: $(cat "$E2E_TMP/hosted.err")"
kill "$HOSTED"

# Another display has its own saver.
start_xvfb 640x480
"$SSAVER" /s 2>"$E2E_TMP/other.err" &
OTHER=$!
E2E_PIDS+=("$OTHER")
wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver on the second display"
kill -TERM "$OTHER"
wait_exit "$OTHER" 30 >/dev/null || fail "the saver on the second display did not end"
export DISPLAY=$FIRST_DISPLAY

# The first leaves as a user makes it leave; the next one runs.
xdotool key x
wait_exit "$FIRST" 30 >/dev/null || fail "the first saver did not leave on a key"
start_saver "$SSAVER"
SECOND=$SAVER_PID
# Killed, it holds nothing either.
kill -KILL "$SECOND"
wait "$SECOND" 2>/dev/null || true
start_saver "$SSAVER"
kill -TERM "$SAVER_PID"
wait_exit "$SAVER_PID" 30 >/dev/null || fail "the last saver did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"

# A runtime folder others may write in (1777), where another user (nobody, when root runs
# the test) planted the lock file and holds it: the saver still starts, and says once that
# it runs without its lock.
shared="$E2E_TMP/shared-runtime"
mkdir -m 1777 "$shared"
lock="$shared/varnok-puzzle-saver-unix:$number.lock"
as_other=()
if [ "$(id -u)" = 0 ]; then
  as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 711 "$E2E_TMP"  # the other user reaches the shared folder
fi
# One process that opens, locks and holds the file (flock(1) would leave a child behind).
"${as_other[@]}" bash -c 'exec 9<>"$1" && flock 9 && exec sleep 60' _ "$lock" >/dev/null 2>&1 &
HOLDER=$!
E2E_PIDS+=("$HOLDER")
# Held once this test cannot take it either (flock's exit code 75 for "held", not any
# failure to open it).
lock_held() {
  local code=0
  (exec 9<"$lock" && flock -n -E 75 9) || code=$?
  [ "$code" = 75 ]
}
wait_until 30 eval 'lock_held || ! kill -0 "$HOLDER"' || true
kill -0 "$HOLDER" 2>/dev/null && lock_held || fail "the other user could not take the lock"
XDG_RUNTIME_DIR=$shared start_saver "$SSAVER"
kill -0 "$SAVER_PID" 2>/dev/null || fail "a lock held by another user in a shared folder kept the saver out"
[ "$(grep -c "without its one-copy lock" "$E2E_TMP/stderr")" = 1 ] &&
  [ "$(wc -l <"$E2E_TMP/stderr")" = 1 ] || fail "not one line about the folder: $(cat "$E2E_TMP/stderr")"
kill -TERM "$SAVER_PID"
wait_exit "$SAVER_PID" 30 >/dev/null || fail "the saver in the shared folder did not end"
echo "PASS"
