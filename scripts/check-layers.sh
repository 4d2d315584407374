#!/usr/bin/env bash
# Fails when a source includes a header of a folder above its own. The layer
# order is the folder list in CMakeLists.txt (lowest first); a folder's tests
# in tests/<folder>/ stand on the same layer as the folder, and a test support
# header (tests/support/) on the highest folder it includes, directly or
# through other support headers. Two rules hold whatever the order says: no
# folder but installer/ and app/ (with their tests) includes installer/, the
# program's engine; platform/ is a floor, its folders (and their tests)
# include only platform/ and base/; and only the SDL window system and the
# OpenGL contexts include SDL (at the end). Usage:
#   scripts/check-layers.sh [repository root]   (default: this repository)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

mapfile -t folders < <(awk '/^set\(TESSARAY_FOLDERS/ {on = 1; next}
  on {sub(/#.*/, "")}
  on && /\)/ {exit}
  on {gsub(/[ \t]/, ""); if ($0 != "") print}' CMakeLists.txt)
if [ ${#folders[@]} -eq 0 ]; then
  echo "check-layers: no folder list found in $root/CMakeLists.txt" >&2
  exit 2
fi
declare -A rank
for i in "${!folders[@]}"; do rank[${folders[$i]}]=$i; done

# "file<TAB>header" for each quoted include of the files named.
quoted_includes() {
  grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$@" | sed -E 's/^([^:]*):[^"]*"([^"]*)".*/\1\t\2/' || true
}

# The highest folder a support header stands on, in support_folder[header]
# ("" when it uses none).
declare -A support_folder
support_layer() { # header path from the root
  local header=$1 best="" file included folder
  [ -n "${support_folder[$header]+set}" ] && return
  support_folder[$header]=""
  [ -f "$header" ] || return 0
  while IFS=$'\t' read -r file included; do
    folder=${included%/*}
    [ "$folder" != "$included" ] || continue
    if [ "$folder" = tests/support ]; then
      support_layer "$included"
      folder=${support_folder[$included]}
    fi
    [ -n "$folder" ] && [ -n "${rank[$folder]+set}" ] || continue
    if [ -z "$best" ] || [ "${rank[$folder]}" -gt "${rank[$best]}" ]; then best=$folder; fi
  done < <(quoted_includes "$header")
  support_folder[$header]=$best
}

status=0
for folder in "${folders[@]}"; do
  for dir in "$folder" "tests/$folder"; do
    [ -d "$dir" ] || continue
    files=()
    for file in "$dir"/*.h "$dir"/*.cpp "$dir"/*.c "$dir"/*.inc; do
      [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || continue
    while IFS=$'\t' read -r file header; do
      included=${header%/*}
      [ "$included" != "$header" ] || continue
      if [ "${included%%/*}" = installer ] && [ "${folder%%/*}" != installer ] && [ "${folder%%/*}" != app ]; then
        echo "check-layers: $file includes \"$header\": only installer/, app/ and tools/ use the installer" >&2
        status=1
      fi
      if [ "${folder%%/*}" = platform ] && [ -n "${rank[$included]+set}" ] && [ "${included%%/*}" != platform ] &&
        [ "$included" != base ]; then
        echo "check-layers: $file includes \"$header\" from $included: platform/ stands on base/ alone" >&2
        status=1
      fi
      if [ "$included" = tests/support ]; then
        support_layer "$header"
        included=${support_folder[$header]}
        [ -n "$included" ] || continue
        if [ "${rank[$included]}" -gt "${rank[$folder]}" ]; then
          echo "check-layers: $file includes \"$header\", which stands on $included, a layer above $folder" >&2
          status=1
        fi
        continue
      fi
      [ -n "${rank[$included]+set}" ] || continue
      if [ "${rank[$included]}" -gt "${rank[$folder]}" ]; then
        echo "check-layers: $file includes \"$header\" from $included, a layer above $folder" >&2
        status=1
      fi
    done < <(quoted_includes "${files[@]}")
  done
done

# SDL belongs to the SDL window system (gui/sdl) and to the OpenGL contexts
# (platform/gl): everything else reaches the display through the
# window-system interface. The tests of those two, and the OpenGL drawer's
# tests (they make the SDL windows its contexts live on), may include it too,
# and so may the program's driver under the test display, which gives the
# program's window its input as the display would, as SDL events, and the
# benchmarks' peer programs, which stand outside the system.
while IFS= read -r file; do
  file=${file#./}
  case $file in
    gui/sdl/* | platform/gl/* | tests/gui/sdl/* | tests/platform/gl/* | tests/graphics/opengl/* | tests/e2e/driven/* | bench/peers/*) continue ;;
  esac
  echo "check-layers: $file includes SDL, which only gui/sdl and platform/gl may" >&2
  status=1
done < <(find . \( -path ./build -o -path ./.git \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inc' \) \
  -exec grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2/)?SDL' {} + | sort)
exit $status
