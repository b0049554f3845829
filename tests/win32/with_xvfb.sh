#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb display (1024x768, 24 bits) that ends
# with it: Wine makes no window without an X display.
# Usage: with_xvfb.sh <command> [arguments...]
set -euo pipefail
for display in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  log=$(mktemp)
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$log" 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$log"' EXIT
  export DISPLAY=":$display"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  if xdpyinfo >/dev/null 2>&1; then
    "$@"
    exit
  fi
  kill "$xvfb" 2>/dev/null || true
  trap - EXIT
  rm -f "$log"  # another program took this number meanwhile: the next one
done
echo "with_xvfb.sh: no free X display number" >&2
exit 1
