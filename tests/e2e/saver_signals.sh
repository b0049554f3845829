#!/usr/bin/env bash
# The requests to end that a daemon, a logout or Ctrl+C send: in the saver SIGTERM,
# SIGINT and SIGHUP leave as the user would (exit 0, both top-score tables in a fresh
# store), also while the game shows a dialog; in the settings dialog they cancel it
# (exit 0, nothing stored), also while its error box is open. A store with the key and
# no tables gets both tables in that key at the close.
# Use: saver_signals.sh <path-of-the-program>

source "$(dirname "$0")/lib/common.sh"
PROGRAM=$1

start_xvfb 1024x768

# Sends signal $1 to PID and waits for the end (for up to 30 s: a busy machine may take
# its time); TOOK is the time in ms.
signal_and_wait() {
  local start
  start=$(date +%s%N)
  kill "-$1" "$PID"
  while kill -0 "$PID" 2>/dev/null && [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 30000 ]; do
    sleep 0.005
  done
  TOOK=$(( ($(date +%s%N) - start) / 1000000 ))
  wait_exit "$PID" 1 >/dev/null || fail "still running 30 s after SIG$1"
}

# Waits until the saver started as PID shows its board: it is up, its handlers in place.
wait_for_board() {
  wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
  wait_until 30 screen_shows_something || fail "the saver's window shows nothing"
}

# Waits until the keyboard focus is on window $1.
focus_on() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Whether the settings dialog of PID shows its error box: a second window of the process.
error_box_shown() { [ "$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null | wc -l)" -ge 2 ]; }

for signal in TERM INT HUP; do
  rm -rf "$XDG_CONFIG_HOME/varnok-puzzle"
  "$PROGRAM" /s 2>"$E2E_TMP/stderr" &
  PID=$!
  E2E_PIDS+=("$PID")
  wait_for_board
  signal_and_wait "$signal"
  echo "saver, SIG$signal to exit: $TOOK ms, exit code $EXIT_CODE"
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after SIG$signal: $(cat "$E2E_TMP/stderr")"
  for value in Score4 Score5; do
    bytes=$(hex_bytes "$value")
    [ "$bytes" = 160 ] || fail "after SIG$signal $value holds $bytes bytes"
  done
done

# In the game, with the top five open: the dialog's loop ends too.
rm -rf "$XDG_CONFIG_HOME/varnok-puzzle"
"$PROGRAM" /s 2>"$E2E_TMP/stderr" &
PID=$!
E2E_PIDS+=("$PID")
window=$(wait_for_window "^Varnok Puzzle") || fail "no saver window"
wait_for_board
xdotool key --window "$window" h
wait_until 30 in_game || fail "H did not start the game"
xdotool key --window "$window" t
wait_for_title "Puzzle5 - Top 5" 30 >/dev/null || fail "T showed no top five"
signal_and_wait TERM
echo "game with the top five open, SIGTERM to exit: $TOOK ms, exit code $EXIT_CODE"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after SIGTERM in the game"
[ "$(hex_bytes Score5)" = 160 ] || fail "the tables were not saved after SIGTERM in the game"

# The settings dialog: cancelled, nothing stored.
rm -rf "$XDG_CONFIG_HOME/varnok-puzzle"
"$PROGRAM" /c 2>"$E2E_TMP/stderr" &
PID=$!
E2E_PIDS+=("$PID")
wait_for_window "^Settings for Varnok Puzzle" >/dev/null || fail "no settings dialog"
signal_and_wait TERM
echo "settings dialog, SIGTERM to exit: $TOOK ms, exit code $EXIT_CODE"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after SIGTERM in the settings dialog"
[ ! -e "$(store_file)" ] || fail "the settings dialog stored something when cancelled by a signal"
# A store that has the key but no tables, as the settings dialog's OK leaves it: the close,
# by a signal or by the user leaving, writes both tables into that key and makes no other.
for how in TERM key; do
  write_store '"Speed"=dword:00000002' '"Number"=dword:00000001' '"Sound"=dword:00000001' \
    '"Language"=dword:00000000'
  "$PROGRAM" /s 2>"$E2E_TMP/stderr" &
  PID=$!
  E2E_PIDS+=("$PID")
  window=$(wait_for_window "^Varnok Puzzle") || fail "no saver window"
  wait_for_board
  if [ "$how" = key ]; then
    xdotool key --window "$window" space
    wait_exit "$PID" 30 >/dev/null || fail "a key did not end the saver"
  else
    signal_and_wait "$how"
  fi
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after $how: $(cat "$E2E_TMP/stderr")"
  keys=$(grep -c '^\[' "$(store_file)" || true)
  [ "$keys" = 1 ] || fail "after $how the store holds $keys keys: $(tr -d '\r' <"$(store_file)")"
  for value in Score4 Score5; do
    bytes=$(hex_bytes "$value")
    [ "$bytes" = 160 ] || fail "after $how $value holds $bytes bytes"
  done
done
echo "saver on a store without tables: both tables in the program's key"

# The settings dialog with its error box open (OK on a store that cannot be written: its
# folder is a file): each signal ends the run, box and all, with exit code 0.
rm -rf "$XDG_CONFIG_HOME/varnok-puzzle"
echo "not a folder" >"$XDG_CONFIG_HOME/varnok-puzzle"
for signal in TERM INT HUP; do
  "$PROGRAM" /c 2>"$E2E_TMP/stderr" &
  PID=$!
  E2E_PIDS+=("$PID")
  dialog=$(wait_for_window "^Settings for Varnok Puzzle") || fail "no settings dialog"
  wait_until 30 focus_on "$dialog" || fail "the settings dialog did not get the keyboard focus"
  xdotool key --window "$dialog" Return
  wait_until 30 grep -q "Failed to set data for 'Speed'" "$E2E_TMP/stderr" ||
    fail "no error after OK: $(cat "$E2E_TMP/stderr")"
  wait_until 30 error_box_shown || fail "no error box after OK"
  kill -0 "$PID" 2>/dev/null || fail "the program ended before the signal, with the box open"
  signal_and_wait "$signal"
  echo "settings dialog with its error box, SIG$signal to exit: $TOOK ms, exit code $EXIT_CODE"
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after SIG$signal with the error box open"
done
[ "$(cat "$XDG_CONFIG_HOME/varnok-puzzle")" = "not a folder" ] || fail "the file in the folder's place changed"
echo "PASS"
