#!/usr/bin/env bash
# Fuzzing stage: builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for half a minute on a copy of its seed
# corpus. A crash, a broken rule, a sanitizer report or a hang fails the stage.
# VARNOK_FUZZ_SECONDS changes the time per target.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${VARNOK_FUZZ_SECONDS:-30}

scripts/build.sh fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work  # the store files of the targets that write one
failed=()
for target in registry_text command_line top_scores store_save; do
  mkdir -p "$work/$target/corpus"
  cp fuzz/corpus/$target/* "$work/$target/corpus/"
  options=(-max_total_time="$seconds" -timeout=5 -artifact_prefix=./ -print_final_stats=1)
  [ "$target" = command_line ] || options+=(-dict="$root/fuzz/registry.dict")
  if (cd "$work/$target" && "$root/build-fuzz/fuzz/fuzz_$target" "${options[@]}" corpus >log 2>&1); then
    echo "fuzz_$target: $(grep -m1 -o 'DONE .*' "$work/$target/log" || true)"
  else
    tail -n 60 "$work/$target/log"
    mkdir -p build-fuzz/artifacts
    cp "$work/$target"/crash-* "$work/$target"/timeout-* "$work/$target"/leak-* \
      build-fuzz/artifacts/ 2>/dev/null || true
    echo "FAIL: fuzz_$target (failing inputs, if any, are in build-fuzz/artifacts)"
    failed+=("$target")
  fi
done
[ ${#failed[@]} -eq 0 ]
