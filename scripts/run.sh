#!/usr/bin/env bash
# Sets up, builds and starts the screen saver full-screen (any arguments replace /s).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh normal
if [ $# -eq 0 ]; then set -- /s; fi
exec build/varnok-puzzle "$@"
