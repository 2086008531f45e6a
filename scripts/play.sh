#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in data/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DSORAKAKE_TESTS=OFF >/dev/null
cmake --build build-release --target sorakake -j"$(nproc)"
cd data && exec ../build-release/sorakake
