#!/usr/bin/env bash
# The settings dialog of the real program on an X server: Enter stores the defaults,
# no argument opens the same dialog, and a stored Czech choice gives the Czech title.
# Titles are read as a window manager reads them (_NET_WM_NAME); the dialog stands in
# the middle of the screen.
# Use: config_dialog.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

ENGLISH_TITLE="Settings for Varnok Puzzle"
CZECH_TITLE="Nastavení pro Varnok Puzzle"

# Starts the program with the given arguments, waits for its dialog titled $1 and for
# the keyboard focus to reach it; sets DIALOG_PID and DIALOG_ID.
open_dialog() {
  local title=$1
  shift
  "$SSAVER" "$@" &
  DIALOG_PID=$!
  E2E_PIDS+=("$DIALOG_PID")
  DIALOG_ID=$(wait_for_title "$title" 30) || fail "no window titled '$title' (arguments: $*)"
  wait_until 30 dialog_focused || fail "the dialog did not get the keyboard focus"
}

dialog_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$DIALOG_ID" ]; }

# Presses a key and expects the program to end with exit code 0.
close_with() {
  local key=$1 code
  xdotool key "$key"
  # Not in $(...): a subshell cannot collect the exit code of the parent's child.
  wait_exit "$DIALOG_PID" 30 >"$E2E_TMP/exit-code" || fail "the dialog did not close on $key"
  code=$(cat "$E2E_TMP/exit-code")
  [ "$code" = 0 ] || fail "exit code $code after $key"
}

start_xvfb 800x600

# /c with no store: Enter presses OK, which creates the key with the settings the saver
# runs with when nothing is stored (the 5 x 5 board).
open_dialog "$ENGLISH_TITLE" /c
[ "$(xdotool getwindowgeometry "$DIALOG_ID" | sed -n 's/.*Geometry: //p')" = 307x384 ] ||
  fail "dialog size: $(xdotool getwindowgeometry "$DIALOG_ID")"
# Centred on 800 x 600: at ((800 - 307) / 2, (600 - 384) / 2).
position=$(xwininfo -id "$DIALOG_ID" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x "," y }')
[ "$position" = 246,108 ] || fail "the dialog stands at $position, not centred at 246,108"
close_with Return
[ -f "$(store_file)" ] || fail "Enter stored nothing"
for line in '"Speed"=dword:00000002' '"Number"=dword:00000001' '"Sound"=dword:00000001' \
  '"Language"=dword:00000000'; do
  grep -qF "$line" "$(store_file)" || fail "missing $line in: $(cat "$(store_file)")"
done

# No argument: the same dialog; Esc leaves without storing.
rm -f "$(store_file)"
open_dialog "$ENGLISH_TITLE"
[ "$(xdotool getwindowgeometry "$DIALOG_ID" | sed -n 's/.*Geometry: //p')" = 307x384 ] ||
  fail "dialog size without argument: $(xdotool getwindowgeometry "$DIALOG_ID")"
close_with Escape
[ ! -e "$(store_file)" ] || fail "Esc stored: $(cat "$(store_file)")"

# Language 1 stored: the Czech title; Esc leaves the store as it was.
write_store '"Language"=dword:00000001'
cp "$(store_file)" "$E2E_TMP/before.reg"
open_dialog "$CZECH_TITLE" /c
[ "$(window_title "$DIALOG_ID")" = "$CZECH_TITLE" ] || fail "title: $(window_title "$DIALOG_ID")"
close_with Escape
cmp -s "$(store_file)" "$E2E_TMP/before.reg" || fail "Esc changed the store"

echo "config dialog: ok"
