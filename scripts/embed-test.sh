#!/usr/bin/env bash
# Shows that a program can embed this tree with add_subdirectory: no CMake
# file names the top-level project's folders, and a tiny outside project in a
# temporary folder adds the tree, builds one program against the base library
# (nothing else: no tests, tools or other folders) and runs it. Arguments go
# to the outside project's configure (the ctest entry passes the generator
# and compilers of the build it belongs to).
#   scripts/embed-test.sh [cmake arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# Every CMake file, not only those the small program below reaches, names
# this tree's folders by PROJECT_ or CMAKE_CURRENT_ paths: the top-level ones
# are the embedding program's.
if used=$(grep -rnE 'CMAKE_(SOURCE|BINARY)_DIR' --include=CMakeLists.txt --include='*.cmake' "$here" \
  --exclude-dir=build --exclude-dir=.git); then
  echo "embed-test: CMake files name the top-level project's folders:" >&2
  echo "$used" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cat >"$work/src/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(Embedding CXX C)
add_subdirectory("$here" tessaray)
add_executable(embedded main.cpp)
target_link_libraries(embedded PRIVATE tz_base)
EOF
cat >"$work/src/main.cpp" <<'EOF'
#include <cstdio>

#include "base/ZPath.h"
#include "base/ZString.h"

int main() {
    const ZString joined = ConfinedJoin(ZString("/opt/host"), ZString("plugins/a.vst3"));
    std::printf("%s\n", joined.ToStdString().c_str());
    return 0;
}
EOF

# The compiler cache serves later runs although the folder's name changes.
export CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=1
# Unoptimised and without debug information: only whether it builds matters.
if ! cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DCMAKE_C_FLAGS_DEBUG=-O0 "$@" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "embed-test: the outside project does not configure" >&2
  exit 1
fi
if grep -q '^add_test' "$work/build/tessaray/CTestTestfile.cmake" 2>/dev/null; then
  echo "embed-test: the embedded tree registers its tests in the outside project" >&2
  exit 1
fi
if ! cmake --build "$work/build" --target embedded -j 2 >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  echo "embed-test: the program against the embedded base library does not build" >&2
  exit 1
fi
got=$("$work/build/embedded")
if [ "$got" != "/opt/host/plugins/a.vst3" ]; then
  echo "embed-test: the embedded program printed \"$got\"" >&2
  exit 1
fi
echo "embed-test: the outside project builds and runs against the embedded base library"
