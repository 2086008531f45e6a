#!/usr/bin/env bash
# Builds the stage fuzzer with clang and runs it for a bounded time (default
# 60 s) from the committed seed corpus. Fails on any crash or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORAKAKE_FUZZ=ON \
  -DSORAKAKE_TESTS=OFF -DSORAKAKE_GAME=OFF -DSORAKAKE_ASSETGEN=OFF >/dev/null
cmake --build "$build" --target stage_fuzzer -j"$(nproc)" >/dev/null
work="$build/corpus"
mkdir -p "$work" "$build/artifacts"
"$build/fuzz/stage_fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
  -max_len=65536 -timeout=10 "$work" fuzz/corpus 2>&1 | tail -n 25
