#!/usr/bin/env bash
# Builds the show for web browsers into build-web/sorven02-web/: a static folder (index.html,
# sorven02.js, sorven02.wasm, datafile.dat, the licences) that any web server can host; see
# scripts/serve-web.sh and the README's Web section. The content comes from a host build
# (build/, or BRIX_CONTENT_FROM), the libraries from scripts/web-deps.sh. Arguments go to
# the web build's cmake --build. Each phase's time is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${BRIX_JOBS:-$(nproc)}
scripts/install-deps.sh
phase_start=$SECONDS
phase() { # name: the time since the last phase ended
    printf 'build-web: %-13s %4ds\n' "$1" $((SECONDS - phase_start))
    phase_start=$SECONDS
}
. scripts/launcher.sh
. scripts/web-env.sh

# Content from a host build: BRIX_CONTENT_FROM, else build/ (made here when missing). A
# host build that takes its own content from elsewhere passes that place on.
content=${BRIX_CONTENT_FROM:-}
if [ -z "$content" ]; then
    if [ ! -f build/CMakeCache.txt ]; then
        cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
    fi
    cmake --build build -j "$jobs" --target datafile show_models >/dev/null
    content=$(sed -n 's/^BRIX_CONTENT_FROM:PATH=//p' build/CMakeCache.txt)
    [ -n "$content" ] || content=$root/build
fi
content=$(cd "$content" && pwd)
phase "host content"

BRIX_JOBS=$jobs scripts/web-deps.sh
phase "libraries"

out=build-web
emcmake cmake -S . -B $out/build -DCMAKE_BUILD_TYPE=Release -DBRIX_PLATFORM=web \
    -DBRIX_CONTENT_FROM="$content" -DBRIX_WEB_DEPS="$root/$out/deps" "$web_emulator" \
    "${launcher[@]}" >"$out/configure.log" 2>&1 || { tail -40 "$out/configure.log" >&2; exit 1; }
phase "configure"
[ $# -gt 0 ] || set -- --target sorven02
cmake --build $out/build -j "$jobs" "$@" >"$out/build.log" 2>&1 ||
    { grep -E 'error|undefined' "$out/build.log" | head -60 >&2; tail -20 "$out/build.log" >&2; exit 1; }
phase "build"

site=$out/sorven02-web
rm -rf "$site"
mkdir -p "$site/licenses"
cp src/platform/web/page/index.html src/platform/web/page/page.js src/platform/web/page/page.css \
    "$site/"
cp $out/build/sorven02.js $out/build/sorven02.wasm "$site/"
cp "$content/datafile.dat" "$site/"
cp LICENSE "$site/licenses/LICENSE.txt"
cp $out/deps/licenses/*.txt "$site/licenses/"
phase "site"
wasm=$(stat -c %s "$site/sorven02.wasm")
packed=$(cat "$site"/index.html "$site"/page.js "$site"/page.css "$site"/sorven02.js \
    "$site"/sorven02.wasm "$site"/datafile.dat | gzip -9 | wc -c)
wasmPacked=$(gzip -9 <"$site/sorven02.wasm" | wc -c)
echo "build-web: $site (download ${packed} bytes gzip-compressed; sorven02.wasm $wasm bytes, ${wasmPacked} compressed)"
