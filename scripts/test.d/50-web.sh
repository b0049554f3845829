#!/usr/bin/env bash
# Web stage: builds the page (scripts/build-web.sh) and runs its table of cases in
# headless Chromium (tests/web/web_test.js), served from 127.0.0.1 only.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v npm >/dev/null || scripts/setup.sh npm
bash scripts/build-web.sh --test
# The clicks that solve the game's first board under the test's standing clock, computed
# by the engine built for the browser (the page's own random draws), run under node.
NODE_PATH=/usr/share/nodejs cmake --build build-web --target varnok_web_solution -j2 >/dev/null
solution=build-web/solution.txt
node build-web/src/web/varnok_web_solution.js 4 >"$solution"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 -d dist/web "$port" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done
node tests/web/web_test.js "http://127.0.0.1:$port/" "$solution"
