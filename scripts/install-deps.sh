#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo and the
# benchmarks need. The one place that knows how to set a machine up.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev lld clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libbz2-dev
  libsimde-dev
  nginx-light curl
  xxd
  libxml2-dev libpugixml-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev
  imagemagick libtiff-tools
  libpixman-1-dev libcairo2-dev
  libfreetype-dev fontconfig fonts-dejavu-core fonts-liberation2
  python3-numpy python3-scipy libmuparser-dev
  libflac-dev libmad0-dev sox libsox-fmt-mp3 flac lame
  libsleef-dev libfftw3-dev
  libsdl2-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri xvfb xauth libx11-dev
  x11-apps x11-utils xdotool xclip
  wkhtmltopdf poppler-utils xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
