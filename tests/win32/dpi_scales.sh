#!/usr/bin/env bash
# The Windows program at 96, 144 and 192 dpi (100 %, 150 %, 200 %) under Wine, on a
# display of 1600x1200 (with_wine_display.sh). Wine takes the scale, as Windows takes the
# one of Settings > Display > Scale, from LogPixels, read when its server starts. At each:
#  - the settings dialog in the test program (win32_forms_tests' Win32Dpi tests): its
#    client area 1x, 1.5x, 2x of 307x384, no text cut off in English nor in Czech, the
#    radio buttons side by side; a form told of another scale lays out anew;
#  - the .scr's /s: its window over the whole screen, the lit board 1x, 1.5x, 2x of
#    358x458, wholly on the screen;
#  - the .scr's /c: its window at least that scale of 307x384 (with Wine's frame).
# With SHOTS_DIR set, the dialog at 200 % is saved there as windows-settings-en-200.png.
# Usage: dpi_scales.sh <win32_forms_tests.exe> <varnok-puzzle.scr>
set -euo pipefail
tests=$(readlink -f "$1")
scr=$(readlink -f "$2")
work=$(mktemp -d)
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
source "$(dirname "$0")/waits.sh"

# A new scale: Wine's server started anew reads it; its services are started here, with
# no output of ours, so that none keeps the test's output open.
set_scale() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  wineboot >/dev/null 2>&1
}

# Waits up to 30 s for a window named $1 and prints its id.
find_window() {
  local window="" deadline=$((SECONDS + 30))
  while [ -z "$window" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no window \"$1\" in 30 s"
    kill -0 "$program" 2>/dev/null || fail "the program ended before showing \"$1\""
    sleep 0.1
    window=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
  done
  echo "$window"
}

program_gone() { ! kill -0 "$program" 2>/dev/null; }

# Waits up to 30 s for the program to end, then ends it.
end_program() {
  wait_for 30 program_gone || true
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=""
}

# A length in logical pixels at the scale in hand, rounded as the program rounds it.
scaled() { echo $((($1 * dpi + 48) / 96)); }

# Whether $work/saver.png shows the board at the scale in hand, wholly on the screen;
# tiles may end in near-black pixels at their edge (as at 96 dpi). Sets box, width, height.
saver_shown() {
  box=$(convert "$work/saver.png" -fuzz 8% -format '%@' info:) || return 1
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
  local left=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]}
  [ "$width" -ge "$(scaled 350)" ] && [ "$width" -le "$(scaled 358)" ] &&
    [ "$height" -ge "$(scaled 450)" ] && [ "$height" -le "$(scaled 458)" ] &&
    [ $((left + width)) -le 1600 ] && [ $((top + height)) -le 1200 ]
}

# Whether the settings dialog's window (frame and all) is the scale in hand of 307x384;
# sets X, Y, WIDTH, HEIGHT.
dialog_sized() {
  eval "$(xdotool getwindowgeometry --shell "$window")" || return 1
  [ "$WIDTH" -ge "$(scaled 307)" ] && [ "$WIDTH" -le $(($(scaled 307) + 40)) ] &&
    [ "$HEIGHT" -ge "$(scaled 384)" ] && [ "$HEIGHT" -le $(($(scaled 384) + 80)) ]
}

for dpi in 96 144 192; do
  echo "--- $dpi dpi"
  set_scale "$dpi"

  VARNOK_EXPECT_DPI=$dpi wine "$tests" --gtest_filter='Win32Dpi.*' ||
    fail "the forms at $dpi dpi"

  # The saver's board: tiles may end in near-black pixels at their edge (as at 96 dpi).
  wine "$scr" /s &
  program=$!
  window=$(find_window '^Varnok Puzzle$')
  # Shoots until the window covers the screen and the board is drawn, for up to 30 s;
  # then checks the last shot.
  deadline=$((SECONDS + 30))
  until geometry=$(xdotool getwindowgeometry "$window" | grep -o 'Geometry: .*') &&
    import -window root "$work/saver.png" && saver_shown; do
    [ "$SECONDS" -lt "$deadline" ] || break
    kill -0 "$program" 2>/dev/null || fail "the saver ended at $dpi dpi"
    sleep 0.2
  done
  kill "$program"  # its ending is e2e_saver.sh's to test
  end_program
  # The screen's logical size is rounded (1600 / 1.5): the window covers it all the same.
  [ "$geometry" = "Geometry: 1600x1200" ] ||
    fail "the saver's window at $dpi dpi does not cover the screen: $geometry"
  saver_shown || fail "the lit area at $dpi dpi is $box, not a board of $(scaled 358)x$(scaled 458) wholly on the screen"
  echo "board ${width}x$height"

  # The settings dialog of the .scr itself.
  wine "$scr" /c &
  program=$!
  window=$(find_window '^Settings for Varnok Puzzle$')
  wait_for 30 dialog_sized || true
  dialog_sized || fail "the settings dialog's window at $dpi dpi is ${WIDTH}x$HEIGHT"
  echo "settings dialog window ${WIDTH}x$HEIGHT"
  if [ "$dpi" = 192 ] && [ -n "${SHOTS_DIR:-}" ]; then
    # Painted: two shots of it in a row the same.
    shot_of_dialog() {
      import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$work/settings-b.png" || return 1
      local still=1
      [ -f "$work/settings.png" ] && [ "$(differing "$work/settings.png" "$work/settings-b.png")" = 0 ] &&
        still=0
      mv "$work/settings-b.png" "$work/settings.png"
      return "$still"
    }
    wait_for 30 shot_of_dialog || fail "the settings dialog at $dpi dpi did not keep still for a shot"
    convert "$work/settings.png" -strip -define png:exclude-chunks=date,time \
      "$SHOTS_DIR/windows-settings-en-200.png"
  fi
  timeout 30 xdotool windowactivate --sync "$window" 2>/dev/null ||
    timeout 30 xdotool windowfocus --sync "$window"
  xdotool key Escape
  end_program
done
echo "PASS"
