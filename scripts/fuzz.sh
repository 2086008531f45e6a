#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a bounded time from the
# committed seed corpus: the play fuzzer for SECONDS (default 60), the reader
# fuzzer for half of that. Fails on any crash or sanitizer report.
# usage: scripts/fuzz.sh [SECONDS] [READER_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
reader_seconds="${2:-$((seconds / 2))}"
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORAKAKE_FUZZ=ON \
  -DSORAKAKE_TESTS=OFF -DSORAKAKE_GAME=OFF -DSORAKAKE_ASSETGEN=OFF >/dev/null
cmake --build "$build" --target stage_fuzzer reader_fuzzer -j"$(nproc)" >/dev/null
mkdir -p "$build/artifacts"
# Inputs stay small: a header claims any size in a few bytes, and short
# inputs let each second try several times as many. The large seeds are
# still replayed whole by the corpus tests.
run() {
  local target="$1" time="$2" max_len="$3"
  shift 3
  local work="$build/corpus-$target"
  mkdir -p "$work"
  echo "== $target, $time s"
  "$build/fuzz/$target" -max_total_time="$time" -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
    -max_len="$max_len" -timeout=10 "$work" "$@" 2>&1 | tail -n 8
}
run stage_fuzzer "$seconds" 8192 fuzz/corpus
if [ "$reader_seconds" -gt 0 ]; then
  run reader_fuzzer "$reader_seconds" 4096 fuzz/corpus fuzz/corpus-headers
fi
