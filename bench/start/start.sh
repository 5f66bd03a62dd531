#!/usr/bin/env bash
# The start benchmark: several starts of the show on Xvfb, each watched from outside
# (start_watch), and their medians:
#   dialog   process start to the setup dialog mapped
#   frame    Return to the first show frame, less the fixed 2 s pause
#   peak     peak resident memory up to the first show frame
# With --whole, also one whole show (every pattern drawn, Page Down every 0.8 s, until
# the music ends) for the peak resident memory of a whole show.
#
#   bench/start/start.sh BUILD_DIR [RUNS] [--whole]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
runs=${2:-5}
whole=${3:-}
watch=$build/bench/start_watch
probe=$build/bench/libswap_probe.so
show=$build/sorven02
export SDL_AUDIODRIVER=dummy
out=$build/test-output/start-bench
mkdir -p "$out"
: >"$out/runs.txt"
cd "$build"
for i in $(seq 1 "$runs"); do
    "$root/tests/support/xvfb_run.sh" 1024x768x24 "$watch" "$probe" -- "$show" | tee -a "$out/runs.txt"
done
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
field() { sed -n "s/.*$1=\([-0-9.]*\).*/\1/p" "$out/runs.txt" | median; }
echo "medians of $runs starts: dialog $(field dialog_ms) ms, first frame $(field frame_ms) ms" \
    "after Return less 2 s, peak RSS $(field peak_rss_mib) MiB"
if [ "$whole" = --whole ]; then
    "$root/tests/support/xvfb_run.sh" 1024x768x24 "$watch" "$probe" --whole -- "$show" --no-dialog |
        tee "$out/whole.txt"
    echo "whole show: peak RSS $(sed -n 's/.*peak_rss_mib=\([0-9.]*\).*/\1/p' "$out/whole.txt") MiB"
fi
