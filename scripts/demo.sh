#!/usr/bin/env bash
# The demo: builds the optimised tree, serves the demo catalogue with nginx
# on a loopback port and installs two demo plug-ins silently into a
# temporary home, then shows what went where and the end of the log.
#
#   scripts/demo.sh [--keep]     --keep leaves the temporary folder in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
keep=0
[ "${1:-}" = "--keep" ] && keep=1

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARAY_TESTS=OFF >/dev/null
cmake --build build/release --target tzinstall tzcatalogue

work=$(mktemp -d /tmp/tessaray-demo.XXXXXX)
cleanup() {
  scripts/demo-catalogue.sh stop "$work/server" >/dev/null 2>&1 || true
  if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "Kept $work"; fi
}
trap cleanup EXIT

export TZCATALOGUE="$root/build/release/tools/tzcatalogue"
host=$(scripts/demo-catalogue.sh start "$work/server")
echo "Demo catalogue served at http://$host/download/"

# A home of its own, so the demo touches nothing of the user's.
home="$work/home"
mkdir -p "$home"
env -i PATH="$PATH" HOME="$home" TMPDIR="$work" \
  "$root/build/release/tools/tzinstall" --server "$host" \
  --vst "$home/.vst" --vst3 "$home/.vst3" DemoSynth DemoDelay

echo
echo "Installed files (below $home):"
(cd "$home" && find . -type f ! -path "./.config/Corvimont/Downloader/*" -printf '  %-60P %8s bytes\n' | sort)
echo
echo "Install records and settings (below $home/.config/Corvimont/Downloader):"
(cd "$home/.config/Corvimont/Downloader" && find . -type f \( -name '*.state' -o -name 'Settings*.xml' \) -printf '  %P\n' | sort)
echo
echo "End of the log:"
tail -n 12 "$home/.config/Corvimont/Downloader/log.txt" | tr -d '\r' | sed 's/^/  /'
