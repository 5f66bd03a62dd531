#!/usr/bin/env bash
# Builds the libraries the engine links in the browser (libjpeg-turbo, libogg, libvorbis,
# kissfft) as static WebAssembly libraries with Debian's emscripten, into build-web/deps,
# from Debian's source packages (scripts/deps_lib.sh). Runs once: a complete prefix is
# left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
tag=web-deps
packages=(libjpeg-turbo libogg libvorbis kissfft)
. "$root/scripts/deps_lib.sh"
. "$root/scripts/web-env.sh"

configure() { # name source-dir cmake-options...
    local name=$1 src=$2
    shift 2
    # CMAKE_FIND_ROOT_PATH: the toolchain looks only inside its own system root, so
    # libvorbis would not find the libogg built into the prefix without it.
    emcmake cmake -S "$src" -B "$work/build-$name" -G "Unix Makefiles" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$web_emulator" \
        "${launcher[@]}" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$work/$name.log" 2>&1
}

deps_begin " for the browser"
fetch_sources
start_libraries
wait_builds

# The toolchain's C and C++ libraries are linked in too.
cp /usr/share/doc/emscripten/copyright "$prefix/licenses/emscripten.txt"
deps_end
