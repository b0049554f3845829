#!/usr/bin/env bash
# Installs what the benchmarks need beyond the project's own packages: the X DAMAGE
# headers for damage_monitor, the peer screen saver (slidescreen from
# xscreensaver-data), and the X tools the scripts drive. Only what is missing.
set -euo pipefail
exec bash "$(dirname "$0")/../scripts/setup.sh" \
  libx11-dev libxdamage-dev libxfixes-dev x11-utils x11-xserver-utils xscreensaver-data
