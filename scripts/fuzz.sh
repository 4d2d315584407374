#!/usr/bin/env bash
# Runs the fuzz targets for longer: FUZZ_TIME seconds each (default 60), all
# of them or those named as arguments (fuzz/<name>.cpp without .cpp). New
# inputs go to build/fuzz/work/<name>, crashes to build/fuzz/crashes/; copy a
# crash into fuzz/corpus/<name>/ once it is fixed. Each target runs with its
# own flags from fuzz/<name>.options; the last lines of each run (coverage,
# executions) are kept in build/fuzz/<name>.fuzz.log.
set -euo pipefail
cd "$(dirname "$0")/.."

# A target's own libFuzzer flags, such as -max_len or -dict (paths from the
# repository root): fuzz/<name>.options, one flag a line, # starts a comment.
target_options() {
  local file=fuzz/$1.options
  [ -f "$file" ] || return 0
  sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$file" | grep -v '^$' || true
}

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
failed=0
for name in "${names[@]}"; do
  work=$BUILD/work/$name
  log=$BUILD/$name.fuzz.log
  mkdir -p "$work"
  mapfile -t options < <(target_options "$name")
  echo "fuzz: $name for ${TIME}s ${options[*]}"
  status=0
  "$BUILD/fuzz/$name" -max_total_time="$TIME" -print_final_stats=1 -artifact_prefix="$BUILD/crashes/$name-" \
    "${options[@]}" "$work" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "$log" >&2
    echo "fuzz: $name found a fault (the input is in $BUILD/crashes/)" >&2
    failed=1
  fi
done
exit $failed
