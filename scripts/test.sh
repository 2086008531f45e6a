#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs
# every test; then runs the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The browser version's tests: emscripten, Chromium and playwright-core.
bash scripts/install-web-deps.sh --tests
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSORAKAKE_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)"
# The end-to-end tests start X servers, browsers and the real game: one that
# fails is run once more, so a display that came up late is not a failure.
(cd build-test && ctest --output-on-failure -j"$(nproc)" -LE e2e)
(cd build-test && ctest --output-on-failure -L e2e --repeat until-pass:2)
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
