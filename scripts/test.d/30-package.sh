#!/usr/bin/env bash
# Package stage: makes the Debian package, checks it with lintian and the desktop's own
# checkers, unpacks it into a temporary root and runs the unpacked program on a private
# Xvfb: the saver starts, and H plays the jingle PIVO, heard whole on a null sink,
# through the unpacked sound plugin.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh desktop-file-utils appstream man-db libxml2-utils lintian

log=$(mktemp)
bash scripts/package.sh >"$log" 2>&1 || { cat "$log"; rm -f "$log"; echo "FAIL: scripts/package.sh"; exit 1; }
deb=$(tail -n 1 "$log")
rm -f "$log"
echo "package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb --field "$deb" Depends Recommends | sed 's/^/  /'
# The package that holds Qt's X11 platform plugin is a dependency of its own: Qt's
# libraries only recommend some of their plugin packages.
depends=$(dpkg-deb --field "$deb" Depends)
xcb_plugin=$(dpkg -L libqt6gui6 qt6-qpa-plugins 2>/dev/null | grep -m 1 '/platforms/libqxcb\.so$' || true)
[ -n "$xcb_plugin" ] || { echo "FAIL: Qt's X11 platform plugin is not installed"; exit 1; }
xcb_package=$(dpkg -S "$xcb_plugin" | cut -d: -f1)
for needed in "$xcb_package" qt6-qpa-plugins; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || { echo "FAIL: Depends lacks $needed"; exit 1; }
done

lintian --fail-on error,warning --display-info --allow-root "$deb" >"$deb.lintian" ||
  { cat "$deb.lintian"; echo "FAIL: lintian"; exit 1; }
echo "lintian: $(if [ -s "$deb.lintian" ]; then cat "$deb.lintian"; else echo "no tags"; fi)"
rm -f "$deb.lintian"

source tests/e2e/lib/common.sh
root=$E2E_TMP/root
dpkg-deb -x "$deb" "$root"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
program=$root/usr/bin/varnok-puzzle
plugin=$root/usr/lib/$multiarch/varnok-puzzle/varnok-sound.so
for file in "$program" "$plugin" \
    "$root/usr/share/xscreensaver/config/varnok-puzzle.xml" \
    "$root/usr/share/applications/varnok-puzzle.desktop" \
    "$root/usr/share/metainfo/org.varnok.puzzle.metainfo.xml" \
    "$root/usr/share/man/man6/varnok-puzzle.6.gz" \
    "$root/usr/share/doc/varnok-puzzle/copyright"; do
  [ -f "$file" ] || fail "the package lacks ${file#"$root"}"
done
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 48x48@2 64x64@2 128x128@2 256x256@2; do
  [ -f "$root/usr/share/icons/hicolor/$size/apps/varnok-puzzle.png" ] ||
    fail "the package lacks the $size icon"
done
[ "$(readlink -f "$root/usr/libexec/xscreensaver/varnok-puzzle")" = "$(readlink -f "$program")" ] ||
  fail "the XScreenSaver hack is not a link to the program"

desktop-file-validate "$root/usr/share/applications/varnok-puzzle.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.varnok.puzzle.metainfo.xml" |
  sed 's/^/  /'
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$root/usr/share/man/man6/varnok-puzzle.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
xmllint --noout "$root/usr/share/xscreensaver/config/varnok-puzzle.xml"

# The unpacked program, nothing of the build folder in reach.
start_xvfb 1024x768
write_store '"Speed"=dword:00000005' '"Number"=dword:00000001' '"Sound"=dword:00000001'
start_sound_recording "$E2E_TMP/recording.raw"
start_saver "$program"
box=$(import -window root png:- | convert - -format '%@' info:)
case $box in 0x0*) fail "the unpacked saver shows nothing" ;; esac
echo "saver started, board at $box"
xdotool key h
sleep 6
stop_sound_recording
grep -qF "$plugin" "/proc/$SAVER_PID/maps" || fail "the sound plugin was not loaded from the package"
xdotool key Escape
wait_exit "$SAVER_PID" 10 >/dev/null || fail "Esc did not end the program"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Esc"
[ ! -s "$E2E_TMP/stderr" ] || fail "the program printed: $(cat "$E2E_TMP/stderr")"

analyse_sounds "$E2E_TMP/recording.raw" resources/sounds >"$E2E_TMP/analysis.txt"
mapfile -t heard < <(awk '$1 == "sound" { print $5 }' "$E2E_TMP/analysis.txt")
[ "${#heard[@]}" -eq 1 ] || fail "expected PIVO as the one sound, heard: $(cat "$E2E_TMP/analysis.txt")"
within "${heard[0]}" 5.1 0.3 || fail "PIVO was heard for ${heard[0]} s, not its 5.1 s"
echo "PIVO heard for ${heard[0]} s through ${plugin#"$root"}"
echo "PASS"
