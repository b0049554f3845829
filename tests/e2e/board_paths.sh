#!/usr/bin/env bash
# The board drawn by the X server and the board painted by Qt put the same pixels on the
# screen: board_paths draws one saver run (a whole solve, the next puzzle, cells a window
# uncovered) both ways on an X server of 800 x 600 and compares every screen.
# Use: board_paths.sh <path-of-ssaver>

source "$(dirname "$0")/lib/common.sh"
ssaver=$1
program=${BOARD_PATHS:-$(dirname "$ssaver")/tests/board_paths}
[ -x "$program" ] || fail "no board_paths at $program"

start_xvfb 800x600
write_store '"Speed"=dword:00000005'
code=0
"$program" "$E2E_TMP" 2>"$E2E_TMP/stderr" || code=$?
cat "$E2E_TMP/stderr" >&2
if [ "$code" -ne 0 ]; then
  [ -n "${KEEP:-}" ] && cp "$E2E_TMP"/*.png "$KEEP"/ 2>/dev/null
  fail "the two drawing paths differ (exit $code)"
fi
# Neither path has anything to say on stderr.
[ -s "$E2E_TMP/stderr" ] && fail "output on stderr"
[ -n "${KEEP:-}" ] && cp "$E2E_TMP"/*.png "$KEEP"/
echo "PASS"
