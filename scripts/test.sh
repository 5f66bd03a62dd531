#!/usr/bin/env bash
# Builds everything and runs every test headless; then the same for the Windows build
# (cross-built with mingw-w64, run under Wine) where those tools are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 900)
scripts/sanitize.sh
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
    scripts/build-windows.sh
    (cd build-windows/build && ctest --output-on-failure -j "$(nproc)" --timeout 900)
fi
