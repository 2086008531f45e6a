#!/usr/bin/env bash
# Compiles every stages/stageN.map to data/stage/stageN.txt.
# With --check it only verifies that each compiled file is up to date. Stops on the first refusal.
# SORAKAKE_STAGEC=/path/to/sorakake-stagec skips building the compiler.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=()
case "${1:-}" in
  "") ;;
  --check) mode=(--check) ;;
  *) echo "usage: scripts/build-stages.sh [--check]" >&2; exit 2 ;;
esac

stagec="${SORAKAKE_STAGEC:-}"
if [[ -z "$stagec" ]]; then
  if ! log="$(cmake -S . -B build-stages -DCMAKE_BUILD_TYPE=Release -DSORAKAKE_TESTS=OFF -DSORAKAKE_GAME=OFF \
      -DSORAKAKE_ASSETGEN=OFF 2>&1 && cmake --build build-stages --target sorakake-stagec -j"$(nproc)" 2>&1)"; then
    echo "$log" >&2
    echo "building sorakake-stagec failed" >&2
    exit 1
  fi
  stagec=build-stages/tools/sorakake-stagec
fi

mkdir -p data/stage
shopt -s nullglob
count=0
for source in stages/stage*.map; do
  name="$(basename "$source" .map)"
  if [[ ! "$name" =~ ^stage([1-9]|[1-5][0-9]|60)$ ]]; then
    echo "$source: not a stage of the game (stage1.map to stage60.map)" >&2
    exit 1
  fi
  "$stagec" "${mode[@]}" "$source" "data/stage/$name.txt"
  count=$((count + 1))
done
if ((${#mode[@]})); then
  echo "$count stage files are up to date"
else
  echo "$count stages compiled to data/stage/"
fi
