#!/usr/bin/env bash
# Finds the route finder's own route of each stage again, with the finder's
# default bounds, into stages/routes/found/stageN.keys: the stages named, or
# all 60. A result is kept only when it replays to a clear; otherwise the old
# file stays. Says how long each search took. Run one at a time: a search may
# take ten minutes and 5 GB.
# SORAKAKE_ROUTE=/path/to/sorakake-route and SORAKAKE_ROUTECHECK=... skip the build.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=("$@")
if ((${#stages[@]} == 0)); then
  stages=($(seq 1 60))
fi
for n in "${stages[@]}"; do
  if [[ ! "$n" =~ ^([1-9]|[1-5][0-9]|60)$ ]]; then
    echo "usage: scripts/find-routes.sh [N ...]   (stages 1 to 60)" >&2
    exit 2
  fi
done

route="${SORAKAKE_ROUTE:-}"
check="${SORAKAKE_ROUTECHECK:-}"
if [[ -z "$route" || -z "$check" ]]; then
  # The search is bounded in seconds: it needs an optimised build.
  if ! log="$(cmake -S . -B build-stages -DCMAKE_BUILD_TYPE=Release -DSORAKAKE_TESTS=OFF -DSORAKAKE_GAME=OFF \
      -DSORAKAKE_ASSETGEN=OFF 2>&1 && cmake --build build-stages --target sorakake-route sorakake-routecheck \
      -j"$(nproc)" 2>&1)"; then
    echo "$log" >&2
    echo "building sorakake-route failed" >&2
    exit 1
  fi
  route=build-stages/tools/sorakake-route
  check=build-stages/tools/sorakake-routecheck
fi

mkdir -p stages/routes/found
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0
for n in "${stages[@]}"; do
  start=$SECONDS
  found="$scratch/stage$n.keys"
  if { echo "# Found by sorakake-route $n with its default bounds (scripts/find-routes.sh)."; \
       "$route" "$n" --data data 2>"$scratch/log"; } >"$found" &&
     { "$check" "$n" "$found" --data data --no-margin || true; } | grep -q '^clears: play frame'; then
    mv "$found" "stages/routes/found/stage$n.keys"
    echo "stage $n: found in $((SECONDS - start)) s: $(tail -n 1 "$scratch/log")"
  else
    echo "stage $n: no route kept after $((SECONDS - start)) s: $(tail -n 1 "$scratch/log")" >&2
    failed=1
  fi
done
exit "$failed"
