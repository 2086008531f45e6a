#!/usr/bin/env bash
# Builds the benchmarks in release mode and measures every performance budget,
# ending with a summary table. Extra arguments go to bench/budgets.py, e.g.
# --json FILE, or --drift-minutes 10 for the long pacing run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Beyond what the tests need: GNU time, for the headless runner's peak memory.
if ! command -v /usr/bin/time >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends time
fi
BUILD=build-bench
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSORAKAKE_BENCHMARKS=ON -DSORAKAKE_TESTS=OFF \
  -DSORAKAKE_SANITIZE=OFF -DSORAKAKE_FUZZ=OFF -DSORAKAKE_GAME=ON -DSORAKAKE_ASSETGEN=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target sorakake sorakake-headless bench_stage \
  bench_render bench_startup_probe bench_bare_window bench_pacing
python3 bench/budgets.py --build "$BUILD" "$@"
