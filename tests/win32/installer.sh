#!/usr/bin/env bash
# The Windows packages end to end, in a Wine prefix of its own (with_wine_display.sh):
# scripts/package-windows.sh makes the zip and the installer from a Windows build's .scr;
# the zip holds the three files; the installer, run silently, puts the .scr into
# system32 and registers its uninstaller, and makes it the current screen saver only
# when asked (/CURRENT); the installed .scr runs; the uninstaller, run silently, removes
# what was installed and leaves the user's settings. While SCRNSAVE.EXE still names our
# saver it puts back SCRNSAVE.EXE and ScreenSaveActive as they were before the install
# made it current (or takes SCRNSAVE.EXE away when the user made it current by hand); a
# saver the user chose since stays, with its ScreenSaveActive. The installer's version
# strings are the .scr's; an install in Czech leaves an uninstaller that speaks Czech
# under another language.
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

# The publisher, copyright and product name: the same in the installer as in the .scr.
strings() {
  wine "$build/tests/version_info.exe" "$(winepath -w "$1")" | tr -d '\r' |
    grep -E '^(CompanyName|LegalCopyright|ProductName)='
}
[ "$(strings "$setup")" = "$(strings "$work/varnok-puzzle.scr")" ] ||
  fail "the installer's version strings differ from the .scr's: $(strings "$setup")"

# Czech for the installer: a locale of its own, as the machine may have none made.
mkdir -p "$work/locale"
localedef -i cs_CZ -f UTF-8 "$work/locale/cs_CZ.UTF-8" 2>/dev/null || [ -d "$work/locale/cs_CZ.UTF-8" ] ||
  fail "no Czech locale could be made"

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

# One round: install with the given switches (in Czech with "cs"), check, set SCRNSAVE.EXE
# to the given value (as the user may have chosen another saver since), uninstall, check.
# round <installer switch or ""> <SCRNSAVE.EXE after install> <set before uninstall or "">
#       <SCRNSAVE.EXE after uninstall> <ScreenSaveActive after uninstall> [cs]
round() {
  local switch=$1 current=$2 chosen=$3 left=$4 active=$5 language=${6:-}
  if [ "$language" = cs ]; then
    LOCPATH=$work/locale LC_ALL=cs_CZ.UTF-8 wine "$setup" /S $switch ||
      fail "the installer $switch ended with status $?"
  else
    wine "$setup" /S $switch || fail "the installer $switch ended with status $?"
  fi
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
  if [ "$language" = cs ]; then
    # The uninstaller's first page, under English, in the install's Czech; Esc cancels.
    LC_ALL=C.UTF-8 wine "$folder/uninstall.exe" &
    local found=""
    for _ in $(seq 1 150); do
      found=$(xdotool search --name 'Varnok Puzzle' 2>/dev/null | head -1) || true
      [ -n "$found" ] && break
      sleep 0.2
    done
    [ -n "$found" ] || fail "the uninstaller showed no window"
    [[ "$(xdotool getwindowname "$found")" == "Odinstalace Varnok Puzzle"* ]] ||
      fail "the uninstaller of a Czech install speaks: $(xdotool getwindowname "$found")"
    sleep 0.5
    xdotool key Escape
    for _ in $(seq 1 100); do
      xdotool search --name 'Varnok Puzzle' >/dev/null 2>&1 || break
      sleep 0.2
    done
    wait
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
  [ "$(value "$desktop" ScreenSaveActive)" = "$active" ] ||
    fail "ScreenSaveActive after uninstalling: '$(value "$desktop" ScreenSaveActive)', not '$active'"
  [ "$(value "$settings" Speed)" = 0x3 ] || fail "the uninstaller took the settings"
}

ours='C:\windows\System32\varnok-puzzle.scr'
other='C:\windows\system32\other.scr'
wine reg add "$desktop" /v ScreenSaveActive /d 0 /f >/dev/null
# Not asked: not the current saver; another saver chosen meanwhile stays chosen.
round "" "" "$other" "$other" 0
# Asked, in Czech, over another saver switched off: the current saver until the uninstall,
# in whatever case the path is written; then the other saver, off, again.
round /CURRENT "$ours" 'C:\WINDOWS\SYSTEM32\Varnok-Puzzle.scr' "$other" 0 cs
# Asked where no saver was chosen, and the user chose another since: it stays, on.
wine reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null
round /CURRENT "$ours" 'C:\windows\system32\mine.scr' 'C:\windows\system32\mine.scr' 1
# Made current by hand after an install that was not asked: no longer current after it.
round "" 'C:\windows\system32\mine.scr' "$ours" "" 1
echo PASS
