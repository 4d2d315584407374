#!/usr/bin/env bash
# Shows that scripts/check-layers.sh passes this tree and fails on an upward
# include planted in a temporary copy of it (in a folder's source, in a
# folder's tests, and through a test support header that stands on a higher
# folder), naming the file and the higher folder; on an include of the
# installer from a framework folder; and on SDL included outside the SDL
# window system and the OpenGL contexts.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
tar -C "$here" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -

passed=0
failed=0
expect() { # description, wanted exit (0 or 1), wanted text in stderr
  local err rc
  err=$("$here/scripts/check-layers.sh" "$copy" 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" -eq "$2" ] && { [ -z "$3" ] || grep -qF "$3" <<<"$err"; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1 (exit $rc): $err" >&2
  fi
}

expect "the tree as it is" 0 ""
cp "$copy/base/ZPath.cpp" "$copy/ZPath.cpp.kept"
echo '#include "installer/ZInstallEngine.h"' >>"$copy/base/ZPath.cpp"
expect "base including installer" 1 \
  'base/ZPath.cpp includes "installer/ZInstallEngine.h" from installer, a layer above base'
mv "$copy/ZPath.cpp.kept" "$copy/base/ZPath.cpp"
expect "the planted include removed" 0 ""
echo '  #  include "graphics/ZBitmap.h"' >>"$copy/tests/io/ZFile_test.cpp"
expect "io's tests including graphics" 1 \
  'tests/io/ZFile_test.cpp includes "graphics/ZBitmap.h" from graphics, a layer above io'
printf '#pragma once\n#include "tests/support/ScriptedInstallerUi.h"\n' >"$copy/tests/support/Planted.h"
echo '#include "tests/support/Planted.h"' >>"$copy/tests/base/ZPath_test.cpp"
expect "base's tests including support that stands on installer" 1 \
  'tests/base/ZPath_test.cpp includes "tests/support/Planted.h", which stands on installer, a layer above base'
echo '#include <SDL2/SDL.h>' >>"$copy/gui/tree/ZControl.cpp"
expect "the control tree including SDL" 1 \
  'gui/tree/ZControl.cpp includes SDL, which only gui/sdl and platform/gl may'

# The first of the window folders, wherever the list puts them.
gui=$(grep -oE '^[[:space:]]*gui[^[:space:]#]*' "$copy/CMakeLists.txt" | head -1 | tr -d '[:space:]')
printf '#include "installer/ZSilentRun.h"\n' >"$copy/$gui/Planted.cpp"
expect "$gui including installer" 1 \
  "$gui/Planted.cpp includes \"installer/ZSilentRun.h\": only installer/, app/ and tools/ use the installer"
rm "$copy/$gui/Planted.cpp"
printf '#include "installer/ZSiblingAddons.h"\n' >"$copy/tests/presets/Planted_test.cpp"
expect "presets' tests including installer" 1 \
  'tests/presets/Planted_test.cpp includes "installer/ZSiblingAddons.h": only installer/, app/ and tools/ use'
rm "$copy/tests/presets/Planted_test.cpp"

echo "check-layers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
