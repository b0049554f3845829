#!/usr/bin/env bash
# Runs a command under Wine's conditions for windows: DISPLAY set to a private Xvfb
# display (1024x768, or WINE_DISPLAY_SIZE, 24 bits) and WINEPREFIX to a private prefix whose server and
# programs all end with the command. Wine makes no window without an X display, and the
# desktop process it starts for a display would otherwise outlive the test holding its
# output open. Xvfb picks a free display number itself (-displayfd), so that tests
# started at once never share one. Wine draws the windows' frames itself (there is no
# window manager), so title bars show. Text is drawn in fixed faces (wine_fonts.sh).
# Usage: with_wine_display.sh <command> [arguments...]
set -euo pipefail
work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${WINE_DISPLAY_SIZE:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r -t 30 number <"$work/display" || {
  echo "with_wine_display.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
}
export DISPLAY=":$number"
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
bash "$(dirname "$0")/wine_fonts.sh"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
"$@"
