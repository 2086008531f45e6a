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
  libfontconfig-dev fontconfig fonts-ipafont-gothic libjpeg-dev libfreetype-dev
  xvfb xauth x11-utils xdotool imagemagick sox libsox-fmt-mp3 lame libx11-dev
  python3
  desktop-file-utils appstream man-db
  "$@"
)

bash "$(dirname "$0")/apt-install-missing.sh" "${PACKAGES[@]}"
