#!/usr/bin/env bash
# Installs what building and running need (not the test tools), builds and starts the
# screen saver full-screen (any arguments replace /s).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
# The program and its sound plugin only: the tests' targets need the test tools.
scripts/build.sh normal -DBUILD_TESTING=OFF
if [ $# -eq 0 ]; then set -- /s; fi
exec build/varnok-puzzle "$@"
