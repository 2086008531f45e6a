#!/usr/bin/env bash
# Regenerates every asset into a scratch folder and demands byte-identical copies in data/.
# usage: check_assets.sh GENERATOR REPOSITORY
set -euo pipefail
gen="$1"
repo="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

SORAKAKE_ASSETGEN="$gen" bash "$repo/tools/assetgen/regenerate.sh" "$scratch"

status=0
for folder in 画像 サウンド; do
  # The same set of names on both sides: nothing missing, nothing stale left behind.
  if ! diff <(cd "$scratch/$folder" && ls -1) <(cd "$repo/data/$folder" && ls -1); then
    echo "data/$folder and the generator disagree on which files exist (< generated, > committed)"
    status=1
  fi
  for made in "$scratch/$folder"/*; do
    name="$(basename "$made")"
    kept="$repo/data/$folder/$name"
    if [[ -f "$kept" ]] && ! cmp -s "$made" "$kept"; then
      echo "data/$folder/$name differs from what the generator makes; run tools/assetgen/regenerate.sh"
      status=1
    fi
  done
done
exit $status
