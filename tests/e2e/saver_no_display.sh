#!/usr/bin/env bash
# Without a display the saver prints one line and ends with exit code 2, instead of Qt's
# abort and its page of text (or a core dump and nothing), whatever platform the user
# chose in QT_QPA_PLATFORM. The line names both display variables; the hosted mode's
# says that it needs an X server, also where only a Wayland display is set.
# Use: saver_no_display.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

for platform in "" "xcb" "wayland" "wayland;xcb" "xcb;wayland"; do
  label=${platform:-unset}
  settings=(-u DISPLAY -u WAYLAND_DISPLAY)
  if [ -n "$platform" ]; then settings+=("QT_QPA_PLATFORM=$platform"); else settings+=(-u QT_QPA_PLATFORM); fi
  for mode in /s /c -root; do
    code=0
    (ulimit -c 0; env "${settings[@]}" "$SSAVER" "$mode" >"$E2E_TMP/out" 2>"$E2E_TMP/err") || code=$?
    [ "$code" = 2 ] || fail "QT_QPA_PLATFORM $label, $mode: exit code $code, stderr: $(cat "$E2E_TMP/err")"
    [ "$(wc -l <"$E2E_TMP/err")" = 1 ] ||
      fail "QT_QPA_PLATFORM $label, $mode: expected one line on stderr, got: $(cat "$E2E_TMP/err")"
    [ ! -s "$E2E_TMP/out" ] || fail "QT_QPA_PLATFORM $label, $mode: stdout: $(cat "$E2E_TMP/out")"
    case $mode in
      -root) grep -q 'X server' "$E2E_TMP/err" || fail "$mode: $(cat "$E2E_TMP/err")" ;;
      *) grep -q 'DISPLAY or WAYLAND_DISPLAY' "$E2E_TMP/err" || fail "$mode: $(cat "$E2E_TMP/err")" ;;
    esac
  done
done

# A Wayland display named but not there: the same line, no window and no core dump.
code=0
(ulimit -c 0; env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-nowhere "$SSAVER" /s 2>"$E2E_TMP/err") || code=$?
[ "$code" = 2 ] && grep -q 'WAYLAND_DISPLAY' "$E2E_TMP/err" || fail "missing Wayland display: exit $code, $(cat "$E2E_TMP/err")"
code=0
(ulimit -c 0; env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-nowhere "$SSAVER" -root 2>"$E2E_TMP/err") || code=$?
[ "$code" = 2 ] && grep -q 'X server' "$E2E_TMP/err" || fail "hosted with only a Wayland display: exit $code, $(cat "$E2E_TMP/err")"
echo "PASS"
