#!/usr/bin/env bash
# The Windows build: the toolkit-free core, the Win32 platform, the forms on the Win32
# back end, the .scr and their tests, cross-built with mingw-w64 and run under Wine (the
# .scr's end-to-end test starts a display and a Wine prefix of its own).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh

folder=build-win
# A private Wine prefix inside the build folder, made on the first run. Its server stays
# up for the whole stage, so that no test pays Wine's start-up (ctest runs the test
# programs first to list their tests). wineboot starts Wine's own services here, with no
# output of ours: a service started by a test program would keep that program's output
# pipe open, and ctest would wait for it until the time-out.
export WINEPREFIX=$PWD/$folder/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot -i >/dev/null 2>&1
# The same text whichever fonts the machine has.
bash tests/win32/wine_fonts.sh

scripts/build.sh windows
ctest --preset windows -j 2
