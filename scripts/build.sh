#!/usr/bin/env bash
# Configures and builds with one of CMakePresets.json's presets (default: normal, into
# build/): build.sh [preset] [extra cmake options...]. The build takes as many jobs as
# CMAKE_BUILD_PARALLEL_LEVEL says where it is set, else the build tool's default.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-normal}
shift || true
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset"
