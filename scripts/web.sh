#!/usr/bin/env bash
# The game in the browser.
#   bash scripts/web.sh              installs what is missing and builds the site into build-web/site/
#                                    (and the trace runner for node, build-web/sorakake-headless.js)
#   bash scripts/web.sh serve [PORT] builds if needed and serves the site on 127.0.0.1 (port 8000)
set -euo pipefail
cd "$(dirname "$0")/.."

command=${1:-build}
port=${2:-8000}
case "$command" in
  build | serve) ;;
  *)
    echo "usage: bash scripts/web.sh [serve [PORT]]" >&2
    exit 2
    ;;
esac
if [ "$command" = serve ] && ! [[ "$port" =~ ^[0-9]+$ && "$port" -ge 1 && "$port" -le 65535 ]]; then
  echo "web.sh: PORT is a number from 1 to 65535, not '$port'" >&2
  exit 2
fi

bash scripts/install-web-deps.sh
# Emscripten's optimiser needs node's acorn module, which a node that is not
# Debian's own does not find by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

BUILD=build-web
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSORAKAKE_TESTS=OFF -DSORAKAKE_GAME=OFF \
    -DSORAKAKE_ASSETGEN=OFF -DSORAKAKE_SANITIZE=OFF -DSORAKAKE_FUZZ=OFF >/dev/null
fi
cmake --build "$BUILD" -j2

if [ "$command" = serve ]; then
  echo "Sorakake: http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$BUILD/site"
fi
echo "Sorakake for the browser: $BUILD/site/"
