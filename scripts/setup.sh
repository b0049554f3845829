#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and any further
# packages named as arguments; with --build first, only those that building needs (and
# the further ones). Safe to run again: it installs only what is missing and refreshes
# the package lists only then.
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-multimedia-dev libxkbcommon-dev libxcb1-dev libxcb-screensaver0-dev libxcb-xkb-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols
)
if [ "${1:-}" = --build ]; then
  shift
  packages=("${build_packages[@]}" "$@")
else
  packages=("${build_packages[@]}" fonts-dejavu-core
  libgtest-dev libgmock-dev
  xvfb xdotool x11-apps x11-utils x11-xserver-utils x11-xkb-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy xscreensaver
  pulseaudio pulseaudio-utils sox
  clang libclang-rt-dev
  strace
  g++-mingw-w64-x86-64-posix wine wine64 nsis zip unzip locales
  sway swaybg swayidle xwayland grim wtype qt6-wayland procps util-linux
  mutter dbus-daemon libglib2.0-bin
  "$@"
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
