#!/usr/bin/env bash
# Sets the machine up, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite.
#
#   scripts/test.sh [--check-plain] [ctest arguments]
#
# --check-plain (CI passes it) also compiles the plain build, one object per
# source file and no precompiled headers, to show that every file includes
# what it uses; the batched build alone would not.
set -euo pipefail
cd "$(dirname "$0")/.."

CHECK_PLAIN=0
if [ "${1:-}" = "--check-plain" ]; then
  CHECK_PLAIN=1
  shift
fi

scripts/install-deps.sh
# No source includes a header of a folder above its own (CMakeLists.txt's order).
scripts/check-layers.sh
# Every source is laid out as .clang-format says.
scripts/check-format.sh

BUILD=${BUILD_DIR:-build/asan}
JOBS=${JOBS:-$(nproc)}
# ccache (where installed) serves clones in other folders too.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARAY_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Tests that need a window or an OpenGL context run on a virtual X display
# with Mesa's software renderer; TESSARAY_REQUIRE_GL turns their skip for a
# missing display into a failure, so the suite cannot pass without them.
export TESSARAY_REQUIRE_GL=1 SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@"

if [ -x scripts/fuzz-corpus.sh ]; then
  scripts/fuzz-corpus.sh
fi

if [ "$CHECK_PLAIN" = 1 ]; then
  # Unoptimised and without debug information: only whether it compiles and
  # links matters here.
  PLAIN=${PLAIN_BUILD_DIR:-build/plain}
  cmake -S . -B "$PLAIN" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
    -DTESSARAY_UNITY=OFF >/dev/null
  cmake --build "$PLAIN" -j "$JOBS"
  echo "test.sh: the plain build compiles"
fi
