#!/usr/bin/env bash
# Builds the benchmarks optimised (no sanitizers) and runs each, or those
# named as arguments (bench/<name>.cpp without .cpp). Every comparison with a
# peer ends with a line "RATIO <name> <ours/peer> (target <t>)".
# BENCH_BUILD_TYPE picks the build type (default Release, as the optimised
# program is built); BENCH_ARGS are passed to every benchmark program;
# BENCH_CPU runs them on that processor only (taskset), so that a run does
# not move between processors that other work slows by different amounts.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BENCH_BUILD_DIR:-build/bench}
JOBS=${JOBS:-4}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${BENCH_BUILD_TYPE:-Release}" -DTESSARAY_BENCH=ON -DTESSARAY_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in bench/*_bench.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
for name in "${names[@]}"; do
  echo "== $name"
  pin=()
  if [ -n "${BENCH_CPU:-}" ]; then pin=(taskset -c "$BENCH_CPU"); fi
  # shellcheck disable=SC2086
  "${pin[@]}" "$BUILD/bench/$name" ${BENCH_ARGS:-}
done
