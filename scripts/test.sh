#!/usr/bin/env bash
# Builds everything and runs every test headless, then the sanitizer run, then the Windows
# part: the show cross-built with mingw-w64 (scripts/build-windows.sh) and its tests under
# Wine on Xvfb. BRIX_WINDOWS_TESTS=0 skips the Windows part.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 900)
scripts/sanitize.sh
if [ "${BRIX_WINDOWS_TESTS:-1}" != 0 ]; then
    scripts/build-windows.sh
    start=$SECONDS
    (cd build-windows/build && ctest --output-on-failure -j "$(nproc)" --timeout 900)
    echo "test: Windows tests $((SECONDS - start))s"
fi
