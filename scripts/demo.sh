#!/usr/bin/env bash
# The demo: builds the optimised tree, serves the demo catalogue with nginx
# on a loopback port and runs the program, `tessaray /silent`, to install two
# demo plug-ins into a temporary home (no display needed), then shows its exit
# code, what went where and the end of the log.
#
#   scripts/demo.sh [--keep]     --keep leaves the temporary folder in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
keep=0
[ "${1:-}" = "--keep" ] && keep=1

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARAY_TESTS=OFF >/dev/null
cmake --build build/release --target tessaray tzinstall tzcatalogue

work=$(mktemp -d /tmp/tessaray-demo.XXXXXX)
cleanup() {
  scripts/demo-catalogue.sh stop "$work/server" >/dev/null 2>&1 || true
  if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "Kept $work"; fi
}
trap cleanup EXIT

export TZCATALOGUE="$root/build/release/tools/tzcatalogue"
host=$(scripts/demo-catalogue.sh start "$work/server")
echo "Demo catalogue served at http://$host/download/"

# A home of its own, so the demo touches nothing of the user's: the program
# takes the server and the folders from its settings there.
home="$work/home"
data="$home/.config/Corvimont/Downloader"
mkdir -p "$data" "$home/run"
chmod 700 "$home/run"
cat >"$data/SettingsPackage.xml" <<EOF
<TessarayPackagesSettings ServerHost="$host" VST64PluginsPath="$home/.vst" DownloadPath="$home/Downloads"/>
EOF
set +e
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/run" TMPDIR="$work" \
  "$root/build/release/tessaray" /silent "DemoSynth;DemoDelay"
code=$?
set -e
echo "tessaray /silent \"DemoSynth;DemoDelay\" ended with exit code $code"
echo
echo "Installed files (below $home):"
(cd "$home" && find . -type f ! -path "./.config/Corvimont/Downloader/*" ! -path "./run/*" -printf '  %-60P %8s bytes\n' | sort)
echo
echo "Install records and settings (below $home/.config/Corvimont/Downloader):"
(cd "$data" && find . -type f \( -name '*.state' -o -name 'Settings*.xml' \) -printf '  %P\n' | sort)
echo
echo "End of the log:"
tail -n 12 "$data/log.txt" | tr -d '\r' | sed 's/^/  /'
exit "$code"
