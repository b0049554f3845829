#!/usr/bin/env bash
# Runs the test suite several times in a row beside a CPU hog on every core, to show that
# no test depends on an idle machine: stress-ng keeps one worker per core busy at normal
# priority for the whole run.
#   scripts/test-under-load.sh                 # scripts/test.sh, three times
#   ROUNDS=5 scripts/test-under-load.sh ci asan    # just these ctest presets (built before)
# HOGS sets the number of busy workers (default: one per core). Ends with status 1 when
# any round failed; each round's output is kept in build-logs/under-load-N.log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh stress-ng
rounds=${ROUNDS:-3}
hogs=${HOGS:-$(nproc)}
mkdir -p build-logs
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

stress-ng --cpu "$hogs" --timeout 0 --quiet &
hog=$!
trap 'kill "$hog" 2>/dev/null || true' EXIT

failed=0
for round in $(seq 1 "$rounds"); do
  log=build-logs/under-load-$round.log
  start=$(date +%s)
  : >"$log"
  code=0
  if [ $# -eq 0 ]; then
    bash scripts/test.sh >"$log" 2>&1 || code=$?
  else
    for preset in "$@"; do
      # The sanitizer build's leak suppressions, as scripts/test.sh gives them.
      LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        ctest --preset "$preset" -j "${TEST_JOBS:-4}" >>"$log" 2>&1 || code=$?
    done
  fi
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  if [ "$code" = 0 ]; then
    echo "round $round: passed in $(( $(date +%s) - start )) s (load average $load)"
  else
    echo "round $round: FAILED in $(( $(date +%s) - start )) s (load average $load), see $log:"
    grep -E '^FAIL|\*\*\*Failed|\(Failed\)|Timeout' "$log" | head -n 20 | sed 's/^/  /'
    failed=1
  fi
done
exit "$failed"
