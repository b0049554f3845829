#!/usr/bin/env bash
# Builds the page: dist/web/ (index.html, index.js, index.wasm), the saver and the game in
# a browser. Installs Debian's emscripten (and node-acorn, which its optimiser needs)
# where they are missing; with --test also Debian's chromium and the test client's
# packages (npm ci in tests/web). Prints how to serve the page.
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
[ "${1:-}" = --test ] && extra=(chromium nodejs)
scripts/setup.sh --build emscripten node-acorn "${extra[@]}" >/dev/null
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
emcmake cmake --preset web "${launcher[@]}" >/dev/null
cmake --build --preset web -j2
if [ "${1:-}" = --test ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
echo "dist/web: $(du -sh dist/web | cut -f1)"
echo "Serve it with: python3 -m http.server --bind 127.0.0.1 -d dist/web 8000   (then open http://127.0.0.1:8000/)"
