#!/usr/bin/env bash
# The board drawn by the X server and the board painted by Qt put the same pixels on the
# screen, at every desktop scale and in every window the saver draws in: board_paths
# draws one saver run (a whole solve, the next puzzle, a full repaint, cells a window
# uncovered) both ways and compares every screen, and each way's screen after the steps
# with its full repaint. One row a case, each on an X server of its own whose Xft.dpi
# gives the scale; at 1.5 the two ways may round a board's place to neighbouring device
# pixels, and screens count as alike within that one pixel.
# Use: board_paths.sh <path-of-ssaver> [full|hosted]   (only the rows of that window)

source "$(dirname "$0")/lib/common.sh"
ssaver=$1
program=${BOARD_PATHS:-$(dirname "$ssaver")/tests/board_paths}
[ -x "$program" ] || fail "no board_paths at $program"

write_store '"Speed"=dword:00000005'
# Rows: Xft.dpi, the screen (device pixels), the window (the full-screen saver, or the
# hosted window in a host window of that size: a preview pane, a daemon's full screen),
# and how alike the screens must be.
rows=(
  "96 800x600 full exact"
  "144 1200x900 full near"
  "192 1600x1200 full exact"
  "192 1600x1200 hosted:474x266 exact"
  "192 1600x1200 hosted:1600x1200 exact"
)
for row in "${rows[@]}"; do
  read -r dpi screen window alike <<<"$row"
  [ -z "${2:-}" ] || [ "${window%%:*}" = "$2" ] || continue
  echo "--- Xft.dpi $dpi, $screen, $window"
  start_xvfb "$screen"
  xvfb=${E2E_PIDS[-1]}
  echo "Xft.dpi: $dpi" | xrdb -merge
  out=$E2E_TMP/$dpi-${window/:/-}
  mkdir -p "$out"
  code=0
  "$program" "$out" "$window" "$alike" 2>"$E2E_TMP/stderr" || code=$?
  cat "$E2E_TMP/stderr" >&2
  if [ "$code" -ne 0 ]; then
    [ -n "${KEEP:-}" ] && cp -r "$out" "$KEEP"/
    fail "Xft.dpi $dpi, $window: the two drawing paths differ (exit $code)"
  fi
  # Neither path has anything to say on stderr.
  [ -s "$E2E_TMP/stderr" ] && fail "Xft.dpi $dpi, $window: output on stderr"
  [ -n "${KEEP:-}" ] && cp -r "$out" "$KEEP"/
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
done
echo "PASS"
