#!/usr/bin/env bash
# The demo: builds the optimised tree, serves the demo catalogue with nginx
# on a loopback port and runs the program, `tessaray /silent`, to install two
# demo plug-ins into a temporary home (no display needed), then shows its exit
# code, what went where and the end of the log.
#
#   scripts/demo.sh [--keep] [--window]
#     --keep     leaves the temporary folder in place
#     --window   opens the program's window on the display instead (for a
#                person at it): the same catalogue, home and settings, no
#                /silent; closing the window ends the demo
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
keep=0
window=0
for argument in "$@"; do
  case $argument in
    --keep) keep=1 ;;
    --window) window=1 ;;
    *) echo "demo.sh: unknown option $argument (--keep, --window)" >&2; exit 3 ;;
  esac
done
if [ "$window" = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh: --window needs a display (DISPLAY or WAYLAND_DISPLAY)" >&2
  exit 3
fi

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
if [ "$window" = 1 ]; then
  # The display's variables pass; the rest of the environment stays out.
  display=()
  for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY; do
    [ -n "${!name:-}" ] && display+=("$name=${!name}")
  done
  echo "The window opens on the display; close it to end the demo."
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/run" TMPDIR="$work" "${display[@]}" \
    "$root/build/release/tessaray"
  code=$?
  set -e
  echo "tessaray ended with exit code $code"
else
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/run" TMPDIR="$work" \
    "$root/build/release/tessaray" /silent "DemoSynth;DemoDelay"
  code=$?
  set -e
  echo "tessaray /silent \"DemoSynth;DemoDelay\" ended with exit code $code"
fi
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
