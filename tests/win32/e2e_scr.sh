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

key='HKCU\Software\Varnok Puzzle'

# --- /p: nothing, at once ---------------------------------------------------------------
start=$(date +%s%N)
wine "$scr" /p 1234 &
preview=$!
while kill -0 "$preview" 2>/dev/null; do
  xdotool search --class varnok-puzzle.scr >/dev/null 2>&1 && fail "/p showed a window"
  sleep 0.05
done
wait "$preview" || fail "/p ended with status $?"
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -lt 10000 ] || fail "/p took $elapsed ms"

# --- /a: the system's password change (Wine's MPR.DLL has none), then the end ---------
timeout 30 wine "$scr" /a 1234 || fail "/a ended with status $?"

# --- /c ---------------------------------------------------------------------------------

# Starts the dialog and sets WINDOW, and CX/CY: the client area's origin on the screen.
start_dialog() {
  wine "$scr" /c &
  dialog=$!
  pids+=("$dialog")
  WINDOW=""
  for _ in $(seq 1 200); do
    WINDOW=$(xdotool search --name "^Settings for Varnok Puzzle$" 2>/dev/null | head -1) || true
    [ -n "$WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$WINDOW" ] || fail "no settings dialog"
  sleep 1  # painted
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  FRAME="${WIDTH}x$HEIGHT+$X+$Y"
  # The client area is 307x384, in the middle below the title bar.
  local border=$(((WIDTH - 307) / 2))
  CX=$((X + border))
  CY=$((Y + HEIGHT - 384 - border))
}

# Ends with the dialog's process and checks its status.
wait_dialog() {
  for _ in $(seq 1 100); do
    kill -0 "$dialog" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$dialog" 2>/dev/null && fail "the dialog did not end"
  wait "$dialog" || fail "/c ended with status $?"
}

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
xdotool windowactivate --sync "$WINDOW" 2>/dev/null || xdotool windowfocus --sync "$WINDOW"
xdotool key Escape
wait_dialog
wine reg query "$key" >/dev/null 2>&1 && fail "Cancel wrote the settings"

# Czech by the language's second item, then OK: all four values stored.
start_dialog
xdotool mousemove $((CX + 230)) $((CY + 256)) click 1
sleep 1
[ -n "$(xdotool search --name '^Nastavení pro Varnok Puzzle$' 2>/dev/null)" ] ||
  fail "the caption did not turn Czech"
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
