#!/usr/bin/env bash
# Builds the show and plays it. The show reads datafile.dat from its working directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
cd build && exec ./sorven02
