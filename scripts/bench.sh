#!/usr/bin/env bash
# Builds the benchmarks in release mode and measures every performance budget,
# ending with a summary table. Extra arguments go to bench/budgets.py, e.g.
# --json FILE, or --drift-minutes 10 for the long pacing run.
set -euo pipefail
cd "$(dirname "$0")/.."
# Beyond what the tests need: GNU time, for the headless runner's peak memory.
bash scripts/install-deps.sh time
BUILD=build-bench
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSORAKAKE_BENCHMARKS=ON -DSORAKAKE_TESTS=OFF \
  -DSORAKAKE_SANITIZE=OFF -DSORAKAKE_FUZZ=OFF -DSORAKAKE_GAME=ON -DSORAKAKE_ASSETGEN=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target sorakake sorakake-headless bench_stage \
  bench_render bench_startup_probe bench_bare_window bench_pacing
python3 bench/budgets.py --build "$BUILD" "$@"
