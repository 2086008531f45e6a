#!/usr/bin/env bash
# Regenerates every asset into a scratch folder and demands byte-identical copies in data/
# and packaging/icons/.
# usage: check_assets.sh GENERATOR REPOSITORY
set -euo pipefail
gen="$1"
repo="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

SORAKAKE_ASSETGEN="$gen" bash "$repo/tools/assetgen/regenerate.sh" "$scratch/data" "$scratch/icons"

status=0
for pair in "data/画像 data/画像" "data/サウンド data/サウンド" "icons packaging/icons"; do
  read -r made_dir kept_dir <<<"$pair"
  # The same set of names on both sides: nothing missing, nothing stale left behind.
  if ! diff <(cd "$scratch/$made_dir" && ls -1) <(cd "$repo/$kept_dir" 2>/dev/null && ls -1); then
    echo "$kept_dir and the generator disagree on which files exist (< generated, > committed)"
    status=1
  fi
  for made in "$scratch/$made_dir"/*; do
    name="$(basename "$made")"
    kept="$repo/$kept_dir/$name"
    if [[ -f "$kept" ]] && ! cmp -s "$made" "$kept"; then
      echo "$kept_dir/$name differs from what the generator makes; run tools/assetgen/regenerate.sh"
      status=1
    fi
  done
done
exit $status
