#!/usr/bin/env bash
# Builds the test programs of the folders whose code runs on more than one
# thread with ThreadSanitizer and runs them; any data race fails the run.
#
#   scripts/tsan.sh [folder ...]    (default: base io installer presets and the
#                                    gui folders with tests)
#
# Separate from test.sh: ThreadSanitizer and AddressSanitizer do not mix,
# and the build takes a while, so CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."

FOLDERS=("$@")
if [ ${#FOLDERS[@]} -eq 0 ]; then
  FOLDERS=(base io installer presets gui/markup gui/tree gui/windows gui/sdl gui/styles)
fi
TARGETS=()
for folder in "${FOLDERS[@]}"; do
  TARGETS+=("test_${folder//\//_}")
done

BUILD=${BUILD_DIR:-build/tsan}
JOBS=${JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARAY_TSAN=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

# A race fails the test program; the report goes to its log.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:exitcode=66}
export TESSARAY_REQUIRE_GL=1 SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1
LOGS="$BUILD/tsan-logs"
mkdir -p "$LOGS"
failed=()
for target in "${TARGETS[@]}"; do
  program=$(find "$BUILD" -maxdepth 2 -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$program" ]; then
    echo "tsan.sh: $target was not built" >&2
    failed+=("$target")
    continue
  fi
  echo "tsan.sh: running $target"
  if xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --gtest_brief=1 >"$LOGS/$target.log" 2>&1; then
    echo "tsan.sh: $target passed"
  else
    echo "tsan.sh: $target FAILED (see $LOGS/$target.log)" >&2
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "tsan.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "tsan.sh: no data race found"
