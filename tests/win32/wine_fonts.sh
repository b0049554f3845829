#!/usr/bin/env bash
# Pins the faces that the program and Wine's own windows ask for to DejaVu Sans in the
# Wine prefix $WINEPREFIX, so that the tests see the same text whichever fonts the
# machine has. Wine draws a face it lacks in the first of its fallback faces the machine
# has: DejaVu Sans on a plain Debian, Liberation Sans once fonts-liberation is there (the
# Wine packages recommend it, beside fonts-wine), whose texts are narrower. Run after
# wineboot, before a program draws text: each Wine process reads the substitutes when it
# starts drawing.
# Usage: wine_fonts.sh
set -euo pipefail
face="DejaVu Sans"
fc-list "$face:style=Book" file | grep -q . || {
  echo "wine_fonts.sh: no $face on this machine (Debian: fonts-dejavu-core)" >&2
  exit 1
}
# The dialogs' and saver's face, the faces of Wine's frames, menus and message boxes and
# of the system's stock fonts, and Marlett, whose symbols Wine draws frame buttons with.
asked=("MS Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "Segoe UI" "Arial" "System"
  "Marlett")
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  printf 'REGEDIT4\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  for name in "${asked[@]}"; do printf '"%s"="%s"\r\n' "$name" "$face"; done
} >"$reg"
wine reg import "$(winepath -w "$reg")" >/dev/null 2>&1 || {
  echo "wine_fonts.sh: the font substitutes could not be stored" >&2
  exit 1
}
