#!/usr/bin/env bash
# Decodes every sound with sox: it must stay below full scale yet be loud enough to hear
# at the game's low default volumes, and last as long as its use allows.
# usage: check_loudness.sh DATA_DIR
set -euo pipefail
dir="$1/サウンド"

# name  min-seconds  max-seconds
limits=(
  "se_zunkoro_retro03.mp3 0.05 0.6"
  "se_zunkoro_battle09.mp3 0.05 0.8"
  "se_zunkoro_se_drink02.mp3 0.05 1.0"
  "se_zunkoro_retro04.mp3 0.05 0.6"
  "se_zunkoro_retro16.mp3 0.05 1.2"
  "se_zunkoro_retro25.mp3 0.05 1.0"
  "monokaitoubottun.wav 0.03 0.3"
  "se_byuin.mp3 0.05 1.0"
  "itemitemkakutokushoutakarabako.wav 0.05 1.0"
  "muci_fan_01.mp3 2.0 4.0"
  "muci_bara_07.mp3 0.8 4.0"
  "ata_a47.mp3 0.05 1.5"
  "アウト音.wav 0.05 1.0"
  "se_zunkoro_system41.mp3 0.05 0.6"
  "yasashii01-061201-machideokaimono-mp3.mp3 30 90"
  "tanoshii19-110124-jikanganai-mp3.mp3 30 90"
  "tanoshii20-110124-letschallenge-mp3.mp3 30 90"
  "mus006.mp3 30 90"
  "hageshii04-061222-boukensyanotabidachi-mp3.mp3 30 90"
  "hageshii42-110921-wakuseinodekaimushi-mp3.mp3 30 90"
)

failed=0
for entry in "${limits[@]}"; do
  read -r name lo hi <<<"$entry"
  file="$dir/$name"
  if [[ ! -f "$file" ]]; then
    echo "missing $name"
    failed=$((failed + 1))
    continue
  fi
  stat="$(sox "$file" -n stat 2>&1)"
  length="$(awk '/^Length/ {print $3}' <<<"$stat")"
  peak="$(awk '/^Maximum amplitude/ {a=$3} /^Minimum amplitude/ {b=-$3} END {print (a > b ? a : b)}' <<<"$stat")"
  rms="$(awk '/^RMS +amplitude/ {print $3}' <<<"$stat")"
  # MP3 decoders add up to ~60 ms of encoder delay and padding, so allow that on top.
  verdict="$(awk -v l="$length" -v p="$peak" -v r="$rms" -v lo="$lo" -v hi="$hi" 'BEGIN {
    if (l < lo || l > hi + 0.06) { print "lasts " l " s, wanted " lo "-" hi; exit }
    if (p >= 1.0) { print "reaches full scale (peak " p ")"; exit }
    if (p < 0.7) { print "too quiet (peak " p ")"; exit }
    if (r < 0.08) { print "too quiet (RMS " r ")"; exit }
    print "ok" }')"
  if [[ "$verdict" != ok ]]; then
    echo "$name: $verdict"
    failed=$((failed + 1))
  fi
done
[[ $failed -eq 0 ]]
