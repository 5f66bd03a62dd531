#!/usr/bin/env bash
# The engine's unit tests and a short whole-program run, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (-DBRIX_SANITIZE=ON) in build-sanitize/. No content is made
# there: it is taken from build/ (scripts/build.sh makes it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BRIX_SANITIZE_DIR:-$root/build-sanitize}
content=${BRIX_CONTENT_FROM:-$root/build}
folders="app;audio;core;devtools;mesh;render;resources"
. "$root/scripts/launcher.sh"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIX_SANITIZE=ON \
    -DBRIX_CONTENT_FROM="$content" -DBRIX_TEST_FOLDERS="$folders" "${launcher[@]}" >/dev/null
targets=(sorven02)
for f in ${folders//;/ }; do targets+=("test_$f"); done
cmake --build "$dir" -j 2 --target "${targets[@]}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$dir"
# Without leak checks: what the engine builds lives until the process ends by design (the
# show keeps it in its globals), and a unit test drops what it was given.
# The one test that holds the clock to the wall clock within 80 ms is left out: at the
# sanitizers' speed it measures them, not the engine.
ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j 2 --timeout 900 \
    -E "_NOT_BUILT|^content\.build$|^Music\.ClockFollowsTheDeviceAndNeverGoesBack$"

# The whole program keeps what it builds, so there a leak is a leak: only the GL driver's
# own (tests/sanitize/lsan.supp) are let through.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0

# The whole program: dialog, loading, a few seconds of the show, Escape. The screenshot
# reader the script uses is a plain tool, built without the sanitizers.
echo "== whole program under the sanitizers"
c++ -O2 -o "$dir/shot_rows" "$root/tests/program/shot_rows.cpp"
"$root/tests/support/xvfb_run.sh" 1024x768x24 env SDL_AUDIODRIVER=dummy \
    bash "$root/tests/program/escape.sh" "$dir/sorven02" "$dir" "$dir/shot_rows"
