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
# under another language, and sets the program's "Language" to Czech (1) where the user
# has none stored. The uninstaller takes HKCU\Software\Varnok Puzzle away only when its
# own record of the desktop was all the key held.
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
source "$(dirname "$0")/waits.sh"

PACKAGE_BUILD=$build DIST=$work/dist bash scripts/package-windows.sh >"$work/paths"
zip=$(grep -- '-win64\.zip$' "$work/paths") || fail "no zip made"
setup=$(grep -- '-setup\.exe$' "$work/paths") || fail "no installer made"
[ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt varnok-puzzle.scr " ] ||
  fail "the zip holds: $(unzip -Z1 "$zip" | tr '\n' ' ')"
unzip -q "$zip" varnok-puzzle.scr -d "$work"

# The publisher, copyright and product name: the same in the installer as in the .scr,
# all three read from each (a reader that fails reads nothing from either).
strings() {
  wine "$build/tests/version_info.exe" "$(winepath -w "$1")" | tr -d '\r' |
    grep -E '^(CompanyName|LegalCopyright|ProductName)='
}
installer_strings=$(strings "$setup") || fail "the installer's version strings could not be read"
scr_strings=$(strings "$work/varnok-puzzle.scr") || fail "the .scr's version strings could not be read"
[ "$(wc -l <<<"$scr_strings")" -eq 3 ] || fail "the .scr's version strings: $scr_strings"
[ "$installer_strings" = "$scr_strings" ] ||
  fail "the installer's version strings differ from the .scr's: $installer_strings"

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

# The program's settings as `wine reg query` lists them, "name data" each, sorted, on one
# line; "none" when there is no key.
settings_now() {
  wine reg query "$settings" >"$work/settings.txt" 2>/dev/null || {
    echo none
    return
  }
  tr -d '\r' <"$work/settings.txt" | awk '$2 ~ /^REG_/ { print $1, $3 }' | sort | tr '\n' ' '
}

# One round: the program's settings as given ("-" for no key, else dwords "Name=data,..."),
# install with the given switches (in Czech with "cs"), check, set SCRNSAVE.EXE to the
# given value (as the user may have chosen another saver since), uninstall, check.
# round <settings before> <Language after install, "" for none>
#       <installer switch or ""> <SCRNSAVE.EXE after install> <set before uninstall or "">
#       <SCRNSAVE.EXE after uninstall> <ScreenSaveActive after uninstall> [cs]
round() {
  local before=$1 language_after=$2 switch=$3 current=$4 chosen=$5 left=$6 active=$7 language=${8:-}
  wine reg delete "$settings" /f >/dev/null 2>&1 || true
  if [ "$before" != - ]; then
    local pair
    for pair in ${before//,/ }; do
      wine reg add "$settings" /v "${pair%%=*}" /t REG_DWORD /d "${pair#*=}" /f >/dev/null
    done
  fi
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
  [ "$(value "$settings" Language)" = "$language_after" ] ||
    fail "Language after installing over '$before' ${language:-en}: '$(value "$settings" Language)', not '$language_after'"
  # What the uninstaller must leave: the settings as the install left them.
  local kept
  kept=$(settings_now)
  wine 'C:\windows\system32\varnok-puzzle.scr' /p 1234 || fail "the installed .scr /p: status $?"
  if [ -n "$chosen" ]; then
    wine reg add "$desktop" /v SCRNSAVE.EXE /d "$chosen" /f >/dev/null
  fi
  if [ "$language" = cs ]; then
    # The uninstaller's first page, under English, in the install's Czech; Esc cancels.
    LC_ALL=C.UTF-8 wine "$folder/uninstall.exe" &
    local uninstaller=$! found="" deadline=$((SECONDS + 30))
    while [ -z "$found" ]; do
      [ "$SECONDS" -lt "$deadline" ] || fail "the uninstaller showed no window in 30 s"
      sleep 0.2
      found=$(xdotool search --onlyvisible --name 'Varnok Puzzle' 2>/dev/null | head -1) || true
    done
    [[ "$(xdotool getwindowname "$found")" == "Odinstalace Varnok Puzzle"* ]] ||
      fail "the uninstaller of a Czech install speaks: $(xdotool getwindowname "$found")"
    # Esc goes to the window that has the keyboard: give it to the uninstaller's page.
    timeout 30 xdotool windowfocus --sync "$found" || fail "the uninstaller could not take the keyboard"
    xdotool key Escape
    wait_for 30 no_window 'Varnok Puzzle' || fail "Esc did not cancel the uninstaller in 30 s"
    wait "$uninstaller" || true
  fi

  # The uninstaller copies itself away, starts the copy and returns at once.
  wine "$(value "$uninstall_key" QuietUninstallString | sed 's/^"\([^"]*\)".*/\1/')" /S
  wait_for 60 uninstalled || true
  [ ! -e "$installed" ] || fail "the uninstaller left the .scr"
  [ ! -e "$folder" ] || fail "the uninstaller left $(ls "$folder")"
  wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstaller left its key"
  [ "$(value "$desktop" SCRNSAVE.EXE)" = "$left" ] ||
    fail "SCRNSAVE.EXE after uninstalling: '$(value "$desktop" SCRNSAVE.EXE)'"
  [ "$(value "$desktop" ScreenSaveActive)" = "$active" ] ||
    fail "ScreenSaveActive after uninstalling: '$(value "$desktop" ScreenSaveActive)', not '$active'"
  # The record of the desktop goes; the settings stay, and the key with them while it
  # holds any.
  [ -n "$kept" ] || kept=none
  [ "$(settings_now)" = "$kept" ] ||
    fail "the settings after uninstalling: '$(settings_now)', not '$kept'"
}

no_window() { ! xdotool search --name "$1" >/dev/null 2>&1; }
# The uninstaller's copy has done its work: the .scr, the folder and the uninstall key gone.
uninstalled() {
  [ ! -e "$installed" ] && [ ! -e "$folder" ] && ! wine reg query "$uninstall_key" >/dev/null 2>&1
}

ours='C:\windows\System32\varnok-puzzle.scr'
other='C:\windows\system32\other.scr'
wine reg add "$desktop" /v ScreenSaveActive /d 0 /f >/dev/null
# Not asked, over the user's settings: not the current saver; another saver chosen
# meanwhile stays chosen; no language set in English.
round Speed=3 "" "" "" "$other" "$other" 0
# Asked, in Czech, over another saver switched off: the current saver until the uninstall,
# in whatever case the path is written; then the other saver, off, again. The program
# speaks Czech from then on, and the language stays after the uninstall.
round Speed=3 0x1 /CURRENT "$ours" 'C:\WINDOWS\SYSTEM32\Varnok-Puzzle.scr' "$other" 0 cs
# Asked where no saver was chosen and the program has no settings yet, and the user
# chose another saver since: it stays, on; the key that held the record goes.
wine reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null
round - "" /CURRENT "$ours" 'C:\windows\system32\mine.scr' 'C:\windows\system32\mine.scr' 1
# Made current by hand after an install in Czech that was not asked, over English chosen
# by the user: no longer current after it; English stays.
round Language=0 0x0 "" 'C:\windows\system32\mine.scr' "$ours" "" 1 cs
echo PASS
