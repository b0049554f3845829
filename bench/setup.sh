#!/usr/bin/env bash
# Installs what the benchmarks need beyond the project's own packages: the X DAMAGE
# headers for damage_monitor, the peer screen saver (slidescreen from
# xscreensaver-data), and the X tools the scripts drive. Safe to run again: it installs
# only what is missing and refreshes the package lists only then.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libxkbcommon-dev fonts-dejavu-core
  libx11-dev libxdamage-dev libxfixes-dev
  xvfb x11-utils x11-apps xdotool imagemagick
  xscreensaver-data
)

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
