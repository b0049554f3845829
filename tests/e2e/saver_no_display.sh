#!/usr/bin/env bash
# Without a display the saver prints one line and ends with a non-zero exit code,
# instead of Qt's abort and its page of text.
# Use: saver_no_display.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

code=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$SSAVER" /s >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
[ "$code" != 0 ] || fail "exit code 0 without a display"
[ "$code" -lt 128 ] || fail "killed by a signal ($code): $(cat "$E2E_TMP/err")"
[ "$(wc -l <"$E2E_TMP/err")" = 1 ] || fail "expected one line on stderr, got: $(cat "$E2E_TMP/err")"
[ ! -s "$E2E_TMP/out" ] || fail "stdout: $(cat "$E2E_TMP/out")"
echo "PASS"
