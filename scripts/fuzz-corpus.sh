#!/usr/bin/env bash
# Builds every fuzz target (clang, libFuzzer, ASan, UBSan) and runs each over
# its seed corpus in fuzz/corpus/<target>/, so a crash once found stays fixed.
# Quick: it replays the corpus and does not search for new inputs.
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
JOBS=${JOBS:-4}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSARAY_FUZZ=ON -DTESSARAY_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for src in fuzz/*_fuzz.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  corpus=fuzz/corpus/$name
  if [ ! -d "$corpus" ]; then
    echo "fuzz-corpus: $name has no corpus in $corpus" >&2
    status=1
    continue
  fi
  mapfile -t options < <(target_options "$name")
  if "$BUILD/fuzz/$name" -runs=0 "${options[@]}" "$corpus" >"$BUILD/$name.log" 2>&1; then
    echo "fuzz-corpus: $name ok ($(ls "$corpus" | wc -l) inputs)"
  else
    echo "fuzz-corpus: $name FAILED" >&2
    tail -40 "$BUILD/$name.log" >&2
    status=1
  fi
done
exit $status
