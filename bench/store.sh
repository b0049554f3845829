#!/usr/bin/env bash
# Read and write times of the registry store at 1, 4 and 16 MB (or SIZES), in two shapes:
# many keys, one key of many values. Builds bench/store_timing.cpp against the store's
# sources with the compiler's optimisation (no CMake: the program needs only src/platform)
# and runs it. Settings through the environment:
#   SIZES       sizes in MB (default "1 4 16")
#   ROUNDS      runs a size and shape; the median is shown (default 3)
#   STORE_SRC   the core's source folder (src/core) to build against (default this tree's), e.g. an older
#               checkout's, to compare before and after
#   BENCH_BUILD build folder (default build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SRC=${STORE_SRC:-$ROOT/src/core}
OUT=${BENCH_BUILD:-$ROOT/build-bench}/bench
mkdir -p "$OUT"
BIN=$OUT/store_timing
${CXX:-c++} -std=c++20 -O2 -DNDEBUG -I"$SRC" -o "$BIN" "$ROOT/bench/store_timing.cpp" \
  "$SRC/platform/Registry.cpp" "$SRC/platform/RegistryDocument.cpp" "$SRC/platform/RegistryFileStore.cpp"
echo "store_timing built against $SRC; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
# shellcheck disable=SC2086
"$BIN" --rounds "${ROUNDS:-3}" ${SIZES:-1 4 16}
