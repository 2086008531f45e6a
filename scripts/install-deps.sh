#!/usr/bin/env bash
# Installs what building, playing and testing Sorakake needs on Debian 12.
# Skips packages that are already installed, so a second run is quick.
# Packages named as arguments are installed too (scripts/package.sh adds its own).
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libmpg123-dev
  libfontconfig-dev fontconfig fonts-ipafont-gothic libjpeg-dev
  xvfb xauth x11-utils xdotool imagemagick sox libsox-fmt-mp3 lame libx11-dev
  python3
  desktop-file-utils appstream man-db
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
