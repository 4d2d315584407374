#!/usr/bin/env bash
# Fails when a source differs from what the project's .clang-format makes of
# it, and names the files. Every C and C++ source, header and .inc file the
# repository tracks is checked; a table laid out by hand keeps its layout
# between "// clang-format off" and "// clang-format on".
#   scripts/check-format.sh [--fix]   (--fix rewrites the files instead)
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$FORMAT" >/dev/null; then
  echo "check-format: $FORMAT not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.inc' '*.c')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" "$FORMAT" -i
  exit 0
fi

# Batches in parallel, each writing its findings to a file of its own so
# that names never interleave.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%s\0' "${files[@]}" |
  xargs -0 -n 48 -P "$(nproc)" sh -c '"$0" --dry-run "$@" 2>"$(mktemp -p "'"$out"'")"' "$FORMAT"
differing=$(cat "$out"/* | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: .*\[-Wclang-format-violations\]$/\1/p' |
  sort -u)
if [ -n "$differing" ]; then
  echo "check-format: these files differ from .clang-format (scripts/check-format.sh --fix):" >&2
  echo "$differing" >&2
  exit 1
fi
