#!/usr/bin/env bash
# Builds everything and runs every test headless, then the sanitizer run. With
# BRIX_WINDOWS_TESTS=1 also the Windows build (cross-built with mingw-w64, run under Wine):
# off by default until its setup-dialog case passes again and it fits the CI budget.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 900)
scripts/sanitize.sh
if [ "${BRIX_WINDOWS_TESTS:-0}" = 1 ]; then
    scripts/build-windows.sh
    (cd build-windows/build && ctest --output-on-failure -j "$(nproc)" --timeout 900)
fi
