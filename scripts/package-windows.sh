#!/usr/bin/env bash
# Builds the Windows packages and prints their paths:
#   dist/varnok-puzzle-<version>-win64.zip    varnok-puzzle.scr, README.txt, LICENSE.txt
#   dist/varnok-puzzle-<version>-setup.exe    the installer (packaging/windows/installer.nsi)
#
# The .scr is cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake), a static Release
# build in build-win-package/, and stripped. PACKAGE_BUILD names another Windows build
# folder to take the .scr from (it is configured only when it has no cache yet); DIST
# another output folder. The version is the CMake project's. Timestamps in the .scr and
# the zip come from the last commit (SOURCE_DATE_EPOCH), so two runs on one commit make
# the same zip.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# The cross compiler, NSIS, zip, and ImageMagick for the icon the resources build.
scripts/setup.sh --build g++-mingw-w64-x86-64-posix nsis zip imagemagick
umask 022

folder=${PACKAGE_BUILD:-build-win-package}
dist=$(mkdir -p "${DIST:-dist}" && cd "${DIST:-dist}" && pwd)

if [ ! -f "$folder/CMakeCache.txt" ]; then
  echo "Configuring the Windows Release build in $folder ..."
  # -ffile-prefix-map keeps the build machine's paths out of the program.
  cmake --preset windows-package -B "$folder" "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$root=." \
    >/dev/null
fi
cmake --build "$folder" --target ssaver >"$folder/package-build.log" 2>&1 || {
  tail -n 40 "$folder/package-build.log"
  exit 1
}
scr=$folder/varnok-puzzle.scr
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/CMakeCache.txt")
[ -f "$scr" ] && [ -n "$version" ] || { echo "$folder is no Windows build" >&2; exit 1; }

# Linked statically: the program may import from Windows' own DLLs only.
system_dlls='^(advapi32|comctl32|comdlg32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|uxtheme|version|winmm|mpr)\.dll$|^api-ms-win-'
dlls=$(x86_64-w64-mingw32-objdump -p "$scr" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
if foreign=$(grep -Ev "$system_dlls" <<<"$dlls"); then
  echo "varnok-puzzle.scr needs DLLs Windows does not have: $foreign" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=$work/files
mkdir -p "$files"
# The program's link time stamp (strip sets it) and the zip's file times: the commit's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
x86_64-w64-mingw32-strip -o "$files/varnok-puzzle.scr" "$scr"
# Windows' Notepad of old shows only CRLF line ends.
sed 's/$/\r/' packaging/windows/README.txt >"$files/README.txt"
sed 's/$/\r/' LICENSE >"$files/LICENSE.txt"

name=varnok-puzzle-$version
touch -d "@$SOURCE_DATE_EPOCH" "$files"/*
rm -f "$dist/$name-win64.zip"
(cd "$files" && TZ=UTC zip -q -X "$dist/$name-win64.zip" varnok-puzzle.scr README.txt LICENSE.txt)

# The installer's names, version and copyright: the same file the .scr's come from.
makensis -V2 -WX -NOCD "-DPRODUCT_INFO=$folder/resources/windows/varnok-puzzle.nsh" \
  "-DFILES=$files" "-DICON=$folder/resources/windows/varnok-puzzle.ico" \
  "-DOUTFILE=$dist/$name-setup.exe" \
  packaging/windows/installer.nsi >"$work/makensis.log" 2>&1 || {
  cat "$work/makensis.log"
  exit 1
}
echo "$dist/$name-win64.zip"
echo "$dist/$name-setup.exe"
