#!/usr/bin/env bash
# ThreadSanitizer build of the widget tests, running only the thread tests.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/build.sh tsan

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
# Some kernels randomise the address space more than ThreadSanitizer allows.
run=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" build-tsan/tests/widget_tests --gtest_filter='ThreadTest.*:SaverThreadTest.*:SaverLeaveExit*'
