#!/usr/bin/env bash
# Builds everything and runs every test headless, then the sanitizer run, then the Windows
# part: the show cross-built with mingw-w64 (scripts/build-windows.sh) and its tests under
# Wine on Xvfb, then the web part: the show built for browsers (scripts/build-web.sh) and
# its page tested in headless chromium. BRIX_WINDOWS_TESTS=0 skips the Windows part,
# BRIX_WEB_TESTS=0 the web part.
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
if [ "${BRIX_WEB_TESTS:-1}" != 0 ]; then
    start=$SECONDS
    scripts/build-web.sh
    # Debian's python, which has the DevTools protocol's client (python3-websocket).
    /usr/bin/python3 tests/web/test_web.py build-web/sorven02-web build/sorven02_headless
    echo "test: web part $((SECONDS - start))s"
fi
