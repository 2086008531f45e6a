#!/usr/bin/env bash
# Builds the site and measures the browser version in headless Chromium: page
# weight, navigation to the first title frame, work per pass. Arguments go to
# bench/web_bench.mjs (--runs N, --json FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-web-deps.sh --tests
bash scripts/web.sh >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
node bench/web_bench.mjs "$@"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
