#!/usr/bin/env bash
# Installs what the browser version needs on Debian 12, skipping what is there:
# emscripten (the compiler), fonttools and IPAGothic (the page's font). With
# --tests also Debian's Chromium and the pinned playwright-core that drives it.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(emscripten fonttools fonts-ipafont-gothic python3 cmake)
if [ "${1:-}" = "--tests" ]; then
  PACKAGES+=(chromium imagemagick)
fi

# The machine's own node and npm are fine; Debian's only when there are none.
command -v node >/dev/null || PACKAGES+=(nodejs)
if [ "${1:-}" = "--tests" ]; then
  command -v npm >/dev/null || PACKAGES+=(npm)
fi
bash scripts/apt-install-missing.sh "${PACKAGES[@]}"

if [ "${1:-}" = "--tests" ]; then
  # Exactly the locked version; again only when the lock changed.
  if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
