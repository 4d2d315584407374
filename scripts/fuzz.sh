#!/usr/bin/env bash
# Runs the fuzz targets for longer: FUZZ_TIME seconds each (default 60), all
# of them or those named as arguments (fuzz/<name>.cpp without .cpp). New
# inputs go to build/fuzz/work/<name>, crashes to build/fuzz/crashes/; copy a
# crash into fuzz/corpus/<name>/ once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
TIME=${FUZZ_TIME:-60}
JOBS=${JOBS:-4}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSARAY_FUZZ=ON -DTESSARAY_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzzers

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do names+=("$(basename "$src" .cpp)"); done
fi

mkdir -p "$BUILD/crashes"
for name in "${names[@]}"; do
  work=$BUILD/work/$name
  mkdir -p "$work"
  echo "fuzz: $name for ${TIME}s"
  "$BUILD/fuzz/$name" -max_total_time="$TIME" -artifact_prefix="$BUILD/crashes/$name-" \
    "$work" "fuzz/corpus/$name"
done
