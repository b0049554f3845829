#!/usr/bin/env bash
# The Windows packages end to end, in a Wine prefix of its own (with_wine_display.sh):
# scripts/package-windows.sh makes the zip and the installer from a Windows build's .scr;
# the zip holds the three files; the installer, run silently, puts the .scr into
# system32 and registers its uninstaller, and makes it the current screen saver only
# when asked (/CURRENT); the installed .scr runs; the uninstaller, run silently, removes
# what was installed, SCRNSAVE.EXE only while it names our saver, and leaves the
# user's settings.
# Usage: installer.sh <Windows build folder>
set -euo pipefail
build=$(readlink -f "$1")
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

PACKAGE_BUILD=$build DIST=$work/dist bash scripts/package-windows.sh >"$work/paths"
zip=$(grep -- '-win64\.zip$' "$work/paths") || fail "no zip made"
setup=$(grep -- '-setup\.exe$' "$work/paths") || fail "no installer made"
[ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt varnok-puzzle.scr " ] ||
  fail "the zip holds: $(unzip -Z1 "$zip" | tr '\n' ' ')"
unzip -q "$zip" varnok-puzzle.scr -d "$work"

system32=$WINEPREFIX/drive_c/windows/system32
installed=$system32/varnok-puzzle.scr
folder="$WINEPREFIX/drive_c/Program Files/Varnok Puzzle"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnok Puzzle'
desktop='HKCU\Control Panel\Desktop'
settings='HKCU\Software\Varnok Puzzle'
# A value's data as `wine reg query` prints it, or nothing.
value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

wine reg add "$settings" /v Speed /t REG_DWORD /d 3 /f >/dev/null

# One round: install with the given switches, check, set SCRNSAVE.EXE to the given value
# (as the user may have chosen another saver since), uninstall, check.
# round <installer switch or ""> <SCRNSAVE.EXE after install> <set before uninstall or "">
#       <SCRNSAVE.EXE after uninstall>
round() {
  local switch=$1 current=$2 chosen=$3 left=$4
  wine "$setup" /S $switch || fail "the installer $switch ended with status $?"
  cmp -s "$installed" "$work/varnok-puzzle.scr" || fail "the .scr is not in system32"
  [ -f "$folder/uninstall.exe" ] || fail "no uninstaller"
  for name in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString; do
    [ -n "$(value "$uninstall_key" $name)" ] || fail "no $name in the uninstall key"
  done
  [ "$(value "$uninstall_key" Publisher)" = "The Varnok Puzzle developers" ] || fail "publisher"
  [ "$(value "$uninstall_key" DisplayVersion)" = "$(basename "$zip" -win64.zip | sed 's/^varnok-puzzle-//')" ] ||
    fail "the version is $(value "$uninstall_key" DisplayVersion)"
  [ "$(value "$desktop" SCRNSAVE.EXE)" = "$current" ] ||
    fail "SCRNSAVE.EXE after installing $switch: '$(value "$desktop" SCRNSAVE.EXE)'"
  if [ -n "$current" ]; then
    [ "$(value "$desktop" ScreenSaveActive)" = 1 ] || fail "the screen saver is not active"
  fi
  wine 'C:\windows\system32\varnok-puzzle.scr' /p 1234 || fail "the installed .scr /p: status $?"
  if [ -n "$chosen" ]; then
    wine reg add "$desktop" /v SCRNSAVE.EXE /d "$chosen" /f >/dev/null
  fi

  # The uninstaller copies itself away, starts the copy and returns at once.
  wine "$(value "$uninstall_key" QuietUninstallString | sed 's/^"\([^"]*\)".*/\1/')" /S
  for _ in $(seq 1 150); do
    [ -e "$installed" ] || [ -e "$folder" ] || break
    sleep 0.2
  done
  [ ! -e "$installed" ] || fail "the uninstaller left the .scr"
  [ ! -e "$folder" ] || fail "the uninstaller left $(ls "$folder")"
  for _ in $(seq 1 50); do
    wine reg query "$uninstall_key" >/dev/null 2>&1 || break
    sleep 0.2
  done
  wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstaller left its key"
  [ "$(value "$desktop" SCRNSAVE.EXE)" = "$left" ] ||
    fail "SCRNSAVE.EXE after uninstalling: '$(value "$desktop" SCRNSAVE.EXE)'"
  [ "$(value "$settings" Speed)" = 0x3 ] || fail "the uninstaller took the settings"
}

# Not asked: not the current saver; another saver chosen meanwhile stays chosen.
round "" "" 'C:\windows\system32\other.scr' 'C:\windows\system32\other.scr'
# Asked: the current saver, until the uninstall, in whatever case the path is written.
round /CURRENT 'C:\windows\System32\varnok-puzzle.scr' 'C:\WINDOWS\SYSTEM32\Varnok-Puzzle.scr' ""
echo PASS
