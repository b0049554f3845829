#!/usr/bin/env bash
# The .scr end to end under Wine on an X display, in a Wine prefix of its own
# (with_wine_display.sh), driven with xdotool:
#  - /p 1234 ends at once and shows no window; /a 1234 ends;
#  - /c shows the settings dialog in English; Cancel (Esc) ends it and writes nothing;
#  - the language switched to Czech in the dialog shows the Czech texts; OK writes the
#    four values under HKCU\Software\Varnok Puzzle, read back with `wine reg query`.
# The dialog's pixels are checked where its texts, frames and buttons stand. With
# SHOTS_DIR set, the English and Czech dialogs are saved there as windows-*.png.
# Usage: e2e_scr.sh <varnok-puzzle.scr>
set -euo pipefail
scr=$(readlink -f "$1")
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
source "$(dirname "$0")/waits.sh"

key='HKCU\Software\Varnok Puzzle'

# --- /p: nothing, at once ---------------------------------------------------------------
# "At once" is told against Wine's own start-up of a program that does nothing, measured
# just before and after: a busy machine slows both alike, while a /p that showed a
# preview or waited for something would run far longer than a few such starts. The
# watch itself has a deadline of its own, so a /p that never ends fails here.
noop=$(wine_noop_ms)
start=$(date +%s%N)
wine "$scr" /p 1234 &
preview=$!
while kill -0 "$preview" 2>/dev/null; do
  xdotool search --class varnok-puzzle.scr >/dev/null 2>&1 && fail "/p showed a window"
  [ $(($(date +%s%N) - start)) -lt 120000000000 ] || fail "/p still ran after 120 s"
  sleep 0.05
done
wait "$preview" || fail "/p ended with status $?"
elapsed=$((($(date +%s%N) - start) / 1000000))
after=$(wine_noop_ms)
[ "$after" -le "$noop" ] || noop=$after
limit=$((10000 + 5 * noop))
echo "/p took $elapsed ms; a Wine program that does nothing $noop ms"
[ "$elapsed" -lt "$limit" ] || fail "/p took $elapsed ms, more than $limit ms (10 s and five no-op starts of $noop ms)"

# --- /a: the system's password change (Wine's MPR.DLL has none), then the end ---------
timeout 30 wine "$scr" /a 1234 || fail "/a ended with status $?"

# --- /c ---------------------------------------------------------------------------------

# Starts the dialog and sets WINDOW, and FRAME, CX and CY once it is painted.
start_dialog() {
  wine "$scr" /c &
  dialog=$!
  pids+=("$dialog")
  WINDOW=""
  local deadline=$((SECONDS + 30))
  while [ -z "$WINDOW" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no settings dialog in 30 s"
    kill -0 "$dialog" 2>/dev/null || fail "/c ended before showing its dialog"
    sleep 0.1
    WINDOW=$(xdotool search --name "^Settings for Varnok Puzzle$" 2>/dev/null | head -1) || true
  done
  settle_dialog
}

# Waits until the dialog stands still and is painted: its frame and pixels the same on
# two shots in a row, and the first line of text drawn. Sets FRAME (the window, frame
# and all, on the screen) and CX/CY (the client area's origin on the screen).
settle_dialog() {
  local deadline=$((SECONDS + 30)) before="" now X Y WIDTH HEIGHT SCREEN
  while true; do
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    FRAME="${WIDTH}x$HEIGHT+$X+$Y"
    # The client area is 307x384, in the middle below the title bar.
    local border=$(((WIDTH - 307) / 2))
    CX=$((X + border))
    CY=$((Y + HEIGHT - 384 - border))
    now="$FRAME $(import -window root -crop "$FRAME" +repage miff:- | identify -format '%#' -)"
    if [ "$now" = "$before" ] && [ "$(dark_pixels 16 16 121 15)" -ge 5 ]; then return; fi
    [ "$SECONDS" -lt "$deadline" ] || fail "the dialog was not painted and still in 30 s"
    before=$now
    sleep 0.2
  done
}

# Ends with the dialog's process and checks its status.
wait_dialog() {
  wait_for 30 process_gone "$dialog" || fail "the dialog did not end in 30 s"
  wait "$dialog" || fail "/c ended with status $?"
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Saves the dialog, frame and all, as $1 (and into SHOTS_DIR as windows-$2.png).
shoot() {
  import -window root -crop "$FRAME" +repage "$1"
  if [ -n "${SHOTS_DIR:-}" ]; then cp "$1" "$SHOTS_DIR/windows-$2.png"; fi
}

# Dark pixels (text, frame lines) in a box of the client area: x y width height.
dark_pixels() {
  import -window root -crop "$3x$4+$((CX + $1))+$((CY + $2))" +repage png:- |
    convert - -colorspace Gray -threshold 50% -format "%[fx:round(w*h*(1-mean))]" info:
}
expect_text() {
  local count
  count=$(dark_pixels "$@")
  [ "$count" -ge 5 ] || fail "nothing drawn at $* ($count dark pixels)"
}
expect_blank() {
  local count
  count=$(dark_pixels "$@")
  [ "$count" -eq 0 ] || fail "$count dark pixels at $*, where nothing stands"
}

# English, then Cancel by Esc: nothing stored.
wine reg delete "$key" /f >/dev/null 2>&1 || true
start_dialog
shoot "$work/en.png" settings-en
expect_text 16 16 121 15    # "Set auto-puzzle speed"
expect_text 120 80 60 15    # the speed's name
expect_text 16 120 273 49   # the board size's frame
expect_text 67 344 75 25    # OK
expect_blank 200 20 90 15   # nothing right of the first line
expect_blank 282 40 8 15    # nor right of "Fast"
timeout 30 xdotool windowactivate --sync "$WINDOW" 2>/dev/null ||
  timeout 30 xdotool windowfocus --sync "$WINDOW"
xdotool key Escape
wait_dialog
wine reg query "$key" >/dev/null 2>&1 && fail "Cancel wrote the settings"

# Czech by the language's second item, then OK: all four values stored.
start_dialog
xdotool mousemove $((CX + 230)) $((CY + 256)) click 1
wait_for 30 xdotool search --name '^Nastavení pro Varnok Puzzle$' ||
  fail "the caption did not turn Czech in 30 s"
settle_dialog
shoot "$work/cs.png" settings-cs
expect_text 16 16 121 15      # "Rychlost auto-skládání"
expect_text 282 40 8 15       # "Rychle" reaches past the end of "Fast": the label grew
xdotool mousemove $((CX + 104)) $((CY + 356)) click 1  # OK
wait_dialog
values=$(wine reg query "$key" 2>/dev/null | tr -d '\r') || fail "OK wrote nothing"
for name in Speed Number Sound Language; do
  grep -q "^ *$name *REG_DWORD" <<<"$values" || fail "no $name after OK: $values"
done
grep -q "^ *Language *REG_DWORD *0x1$" <<<"$values" || fail "the language is not Czech: $values"
echo "PASS"
