#!/usr/bin/env bash
# Configures and builds everything (engine, show, content, tests) into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/launcher.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build -j "$(nproc)"
