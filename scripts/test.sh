#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, then the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

echo "== normal build (warnings are errors)"
scripts/build.sh ci
ctest --preset ci -j 2

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
scripts/build.sh asan
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" ctest --preset asan -j 2

# Further stages (thread sanitizer, fuzzing, ...), each a script of its own.
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== $(basename "$stage" .sh)"
  bash "$stage"
done
