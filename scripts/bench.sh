#!/usr/bin/env bash
# Builds the benchmarks optimised in build/bench and runs each of them. Every
# comparison ends with a line "RATIO <name> <ours/peer> (target <t>)".
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD=${BUILD_DIR:-build/bench}
JOBS=${JOBS:-4}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARAY_BENCH=ON -DTESSARAY_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS"

status=0
for bench in "$BUILD"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" "$@" || status=1
done
exit $status
