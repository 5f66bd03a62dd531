#!/usr/bin/env bash
# Builds the libraries the engine links on Windows (libjpeg-turbo, libogg, libvorbis,
# kissfft) and GoogleTest for its tests, as static mingw-w64 libraries, into
# build-windows/deps, from Debian's source packages and Debian's googletest sources
# (scripts/deps_lib.sh). Runs once: a complete prefix is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
tag=windows-deps
packages=(libjpeg-turbo libogg libvorbis kissfft)
toolchain=$root/cmake/mingw-w64.cmake
. "$root/scripts/deps_lib.sh"

configure() { # name source-dir cmake-options...
    local name=$1 src=$2
    shift 2
    cmake -S "$src" -B "$work/build-$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBRIX_WINDOWS_DEPS="$prefix" -DBUILD_SHARED_LIBS=OFF \
        "${launcher[@]}" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$work/$name.log" 2>&1
}

# GoogleTest, for the engine's tests only (not shipped).
googletest() {
    configure "$1" /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
        -Dgtest_disable_pthreads=ON && build "$1" install
}

deps_begin " and googletest for Windows"
run googletest googletest &
pids+=($!)
fetch_sources
start_libraries
wait_builds

# The compiler's runtime is linked in statically too.
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licenses/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licenses/mingw-w64.txt"
deps_end googletest
