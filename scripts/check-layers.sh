#!/usr/bin/env bash
# Fails when a source includes a header of a folder above its own. The layer
# order is the folder list in CMakeLists.txt (lowest first); a folder's tests
# in tests/<folder>/ stand on the same layer as the folder. Usage:
#   scripts/check-layers.sh [repository root]   (default: this repository)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

mapfile -t folders < <(awk '/^set\(TESSARAY_FOLDERS/ {on = 1; next}
  on && /\)/ {exit}
  on {sub(/#.*/, ""); gsub(/[ \t]/, ""); if ($0 != "") print}' CMakeLists.txt)
if [ ${#folders[@]} -eq 0 ]; then
  echo "check-layers: no folder list found in $root/CMakeLists.txt" >&2
  exit 2
fi
declare -A rank
for i in "${!folders[@]}"; do rank[${folders[$i]}]=$i; done

status=0
for folder in "${folders[@]}"; do
  for dir in "$folder" "tests/$folder"; do
    [ -d "$dir" ] || continue
    files=()
    for file in "$dir"/*.h "$dir"/*.cpp "$dir"/*.c "$dir"/*.inc; do
      [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || continue
    while IFS= read -r line; do
      file=${line%%:*}
      header=${line#*\"}
      header=${header%%\"*}
      included=${header%/*}
      [ "$included" != "$header" ] || continue
      [ -n "${rank[$included]+set}" ] || continue
      if [ "${rank[$included]}" -gt "${rank[$folder]}" ]; then
        echo "check-layers: $file includes \"$header\" from $included, a layer above $folder" >&2
        status=1
      fi
    done < <(grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" || true)
  done
done
exit $status
