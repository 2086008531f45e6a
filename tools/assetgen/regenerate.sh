#!/usr/bin/env bash
# Builds the asset generator and writes every picture and sound into a data folder.
# usage: tools/assetgen/regenerate.sh [OUTPUT_DIR]   (default: data/ of the repository)
# SORAKAKE_ASSETGEN=/path/to/sorakake-assetgen skips the build and uses that binary.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="${1:-$repo/data}"

gen="${SORAKAKE_ASSETGEN:-}"
if [[ -z "$gen" ]]; then
  build="${SORAKAKE_ASSETGEN_BUILD:-/tmp/sorakake-assetgen-build}"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --parallel >/dev/null
  gen="$build/sorakake-assetgen"
fi

mkdir -p "$out"
"$gen" "$out" "$here"
