#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (a build directory of their own, only the
# engine sources they need) and runs each for SECONDS.
#   scripts/fuzz.sh SECONDS [NAME...]       build, then run the named harnesses (default all)
#   scripts/fuzz.sh --build-only            build only
#   scripts/fuzz.sh --no-build SECONDS ...  run what is built
# Harnesses: archive, jpeg, ogg. New corpus entries collect in $BRIX_FUZZ_DIR/corpus/NAME;
# findings are written to build/test-output/fuzz/ and end the script with a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BRIX_FUZZ_DIR:-$root/build/fuzz}
build=1
if [ "${1:-}" = --no-build ]; then
    build=0
    shift
fi
if [ "$build" = 1 ]; then
    . "$root/scripts/launcher.sh"
    cmake -S "$root/tests/fuzz" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
    cmake --build "$dir" -j 2
fi
if [ "${1:-}" = --build-only ]; then exit 0; fi
seconds=${1:?usage: scripts/fuzz.sh SECONDS [NAME...]}
shift
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(archive jpeg ogg)

out=$root/build/test-output/fuzz
mkdir -p "$out"
status=0
for name in "${names[@]}"; do
    mkdir -p "$dir/corpus/$name"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$out/$name-")
    [ -f "$root/tests/fuzz/$name.dict" ] && options+=(-dict="$root/tests/fuzz/$name.dict")
    # The suppressions name leaks inside the libraries only.
    export LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp
    corpora=("$dir/corpus/$name" "$dir/seeds/$name")
    [ -d "$root/tests/fuzz/regressions/$name" ] && corpora+=("$root/tests/fuzz/regressions/$name")
    echo "== fuzz $name for ${seconds}s"
    if ! "$dir/fuzz_$name" "${options[@]}" "${corpora[@]}" 2>"$out/$name.log"; then
        echo "FAIL: fuzz $name found a problem; see $out/$name.log" >&2
        tail -40 "$out/$name.log" >&2
        status=1
    else
        grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+ *DONE" "$out/$name.log" || true
    fi
done
exit $status
