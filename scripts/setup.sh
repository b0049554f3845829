#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and any further
# packages named as arguments. With --build first, only those that building needs; with
# --run first, those that building and running the saver need (what scripts/run.sh
# installs); with neither, the whole test tool chain too. Safe to run again: it installs
# only what is missing and refreshes the package lists only then.
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-multimedia-dev libxkbcommon-dev libxcb1-dev libxcb-screensaver0-dev libxcb-xkb-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols
)
# What the program needs at run time beyond the libraries the development packages
# bring: a font for its texts and Qt's Wayland platform for Wayland sessions.
run_packages=(fonts-dejavu-core qt6-wayland)
test_packages=(
  libgtest-dev libgmock-dev
  xvfb xdotool x11-apps x11-utils x11-xserver-utils x11-xkb-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy xscreensaver
  pulseaudio pulseaudio-utils sox
  clang libclang-rt-dev
  strace
  g++-mingw-w64-x86-64-posix wine wine64 nsis zip unzip locales
  sway swaybg swayidle xwayland grim wtype procps util-linux
  mutter dbus-daemon libglib2.0-bin
)
case ${1:-} in
  --build) shift; packages=("${build_packages[@]}" "$@") ;;
  --run) shift; packages=("${build_packages[@]}" "${run_packages[@]}" "$@") ;;
  *) packages=("${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}" "$@") ;;
esac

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
