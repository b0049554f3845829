#!/usr/bin/env bash
# Builds the Debian package dist/varnok-puzzle_<version>_<arch>.deb and prints its path.
# Use: scripts/package.sh [extra cmake options, e.g. -DCMAKE_CXX_COMPILER_LAUNCHER=ccache]
#
# A Release build with Debian's build flags (dpkg-buildflags, hardening included) in
# build-package/ (PACKAGE_BUILD names another folder; a folder built before is reused
# and brought up to date), installed with `cmake --install` under /usr into a staging
# root, stripped as dh_strip does, the manual page and changelog compressed, Depends
# found by dpkg-shlibdeps from the program and its sound plugin, and the package
# made by dpkg-deb with root-owned files.
#
# The maintainer is $DEBFULLNAME <$DEBEMAIL> when both are set, else the author of the
# last commit. Timestamps come from the last commit (SOURCE_DATE_EPOCH), so two runs on
# one commit make the same package.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# Only what building and packaging need: the compiler, CMake, Ninja, the Qt and XCB
# development packages, dpkg-dev (dpkg-shlibdeps, dpkg-buildflags) and file.
scripts/setup.sh --build dpkg-dev file
umask 022

folder=${PACKAGE_BUILD:-build-package}
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
# -ffile-prefix-map keeps the build folder's path out of the binaries.
cxxflags="$cxxflags -ffile-prefix-map=$root=."

echo "Building the package's Release build in $folder ..."
cmake --preset package -B "$folder" \
  "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" "$@" >/dev/null
cmake --build "$folder" >"$folder/package-build.log" 2>&1 || {
  tail -n 40 "$folder/package-build.log"
  exit 1
}

name=varnok-puzzle
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/CMakeCache.txt")
arch=$(dpkg --print-architecture)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
if [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ]; then
  maintainer="$DEBFULLNAME <$DEBEMAIL>"
else
  maintainer=$(git log -1 --format='%an <%ae>' 2>/dev/null || true)
  [ -n "$maintainer" ] || { echo "Not a git checkout: set DEBFULLNAME and DEBEMAIL" >&2; exit 1; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
mkdir -p "$stage"
chmod 755 "$stage"
DESTDIR=$stage cmake --install "$folder" >/dev/null

# Strip as dh_strip does: debugging symbols and the comment and note sections.
while IFS= read -r -d '' file; do
  case $(file -b "$file") in
    ELF*shared\ object*)
      strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file" ;;
    ELF*executable*)
      strip --remove-section=.comment --remove-section=.note "$file" ;;
  esac
done < <(find "$stage" -type f -print0)

doc=$stage/usr/share/doc/$name
mkdir -p "$doc"
# The copyright file: its header, then the licence's text from LICENSE as its last field.
{
  cat packaging/copyright
  sed -n '/^Permission/,$p' LICENSE | sed 's/^$/./; s/^/ /'
} >"$doc/copyright"
chmod 644 "$doc/copyright"
{
  echo "$name ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} >"$doc/changelog"
find "$stage/usr/share/man" "$doc" -type f ! -name copyright -exec gzip -9n {} +

# Depends from the libraries the program and the plugin link, Qt's platform plugins, and
# DejaVu Sans, the font the windows ask for by name.
mkdir -p "$work/shlibdeps/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" \
  >"$work/shlibdeps/debian/control"
mapfile -t objects < <(find "$stage" -type f -exec sh -c 'file -b "$1" | grep -q ^ELF' _ {} \; -print)
shlibs=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O -e"${objects[@]}" 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log"; exit 1; }
[ -n "$shlibs" ] || { cat "$work/shlibdeps.log"; echo "dpkg-shlibdeps found no Depends"; exit 1; }

# The version of Qt's binary interface the build used: what libqt6core6 provides.
qt_abi_version() {
  dpkg-query -W -f '${Provides}\n' libqt6core6 | grep -o 'qt6-base-abi (= [^)]*)' |
    sed 's/.*= \(.*\))/\1/' | head -n 1
}
[ -n "$(qt_abi_version)" ] || { echo "libqt6core6 provides no qt6-base-abi version"; exit 1; }

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
{
  echo "Package: $name"
  echo "Version: $version"
  echo "Architecture: $arch"
  echo "Maintainer: $maintainer"
  echo "Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
  # Qt's libraries only recommend qt6-qpa-plugins, the platform plugins beyond those in
  # libqt6gui6 (where Debian 12 keeps the X11 one): an install without recommended
  # packages gets them all. The package test checks the X11 plugin's package is here.
  # The Wayland drawing path asks Qt's private native interface for the window's surface:
  # the program holds only with the Qt it was built against, as Debian's own packages that
  # use Qt's private headers say with qt6-base-abi.
  echo "Depends: $shlibs, qt6-base-abi (= $(qt_abi_version)), qt6-qpa-plugins, fonts-dejavu-core"
  # Qt's Wayland platform: without it a Wayland session runs the saver on Xwayland.
  echo "Recommends: xscreensaver, qt6-wayland"
  echo "Suggests: xss-lock, swayidle"
  echo "Section: x11"
  echo "Priority: optional"
  cat packaging/description
} >"$stage/DEBIAN/control"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p dist
deb=dist/${name}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
