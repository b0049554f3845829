#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, then the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the further stages of
# scripts/test.d/ (ThreadSanitizer, Windows under Wine, the Debian package, fuzzing, the
# page in Chromium).
#
# The end-to-end tests spend most of their time waiting for a display, a compositor or
# the program; they run in parallel lanes (TEST_JOBS, default 4), and meanwhile the later
# stages' builds run in the background at the lowest CPU priority (nice 19), so that
# they take only the time the tests leave idle. Each stage waits for its own build
# before it starts, and builds again itself, which finds the work done (or shows the
# error of a build that failed in the background).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
# Every package of every stage at once: nothing installs while a build runs beside it
# (npm only where no node brought its own, as the web stage asks for it).
web_tools=(emscripten node-acorn chromium nodejs)
command -v npm >/dev/null || web_tools+=(npm)
scripts/setup.sh desktop-file-utils appstream man-db libxml2-utils lintian dpkg-dev file \
  "${web_tools[@]}"

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
jobs=${TEST_JOBS:-4}
elapsed() { echo "($(( $(date +%s) - started )) s)"; }

echo "== normal build (warnings are errors) $(elapsed)"
scripts/build.sh ci

# The later builds, one after another, at the lowest priority. Each leaves a mark in
# build-logs/ when it has ended, with its log beside it.
logs=$PWD/build-logs
rm -rf "$logs"
mkdir -p "$logs"
(
  background_build() {
    local name=$1
    shift
    nice -n 19 "$@" >"$logs/$name.log" 2>&1 || true
    touch "$logs/$name.done"
  }
  background_build asan scripts/build.sh asan
  background_build windows scripts/build.sh windows
  background_build tsan scripts/build.sh tsan
  background_build fuzz scripts/build.sh fuzz
  background_build package bash scripts/package.sh
  background_build web bash scripts/build-web.sh --test
) </dev/null &
builder=$!
trap 'kill "$builder" 2>/dev/null || true' EXIT
# Waits until the background build $1 has ended.
wait_build() {
  while [ ! -e "$logs/$1.done" ]; do
    kill -0 "$builder" 2>/dev/null || break
    sleep 1
  done
}

echo "== normal build: tests $(elapsed)"
ctest --preset ci -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build $(elapsed)"
wait_build asan
scripts/build.sh asan
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" ctest --preset asan -j "$jobs"

# Further stages (thread sanitizer, fuzzing, ...), each a script of its own.
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  name=$(basename "$stage" .sh)
  echo "== $name $(elapsed)"
  wait_build "${name#*-}"
  bash "$stage"
done
wait "$builder" 2>/dev/null || true
echo "== all stages passed $(elapsed)"
