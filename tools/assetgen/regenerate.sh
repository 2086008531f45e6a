#!/usr/bin/env bash
# Builds the asset generator and writes every picture and sound into a data folder, and
# the desktop icons into an icon folder.
# usage: tools/assetgen/regenerate.sh [OUTPUT_DIR [ICON_DIR]]
#   no arguments: data/ and packaging/icons/ of the repository; OUTPUT_DIR alone: no icons
# SORAKAKE_ASSETGEN=/path/to/sorakake-assetgen skips the build and uses that binary.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="${1:-$repo/data}"
icons="${2:-}"
if [[ $# -eq 0 ]]; then icons="$repo/packaging/icons"; fi

gen="${SORAKAKE_ASSETGEN:-}"
if [[ -z "$gen" ]]; then
  build="${SORAKAKE_ASSETGEN_BUILD:-/tmp/sorakake-assetgen-build}"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --parallel >/dev/null
  gen="$build/sorakake-assetgen"
fi

mkdir -p "$out"
if [[ -n "$icons" ]]; then
  "$gen" "$out" "$here" "$icons"
else
  "$gen" "$out" "$here"
fi
