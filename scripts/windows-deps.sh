#!/usr/bin/env bash
# Builds the libraries the engine links on Windows (libjpeg-turbo, libogg, libvorbis,
# kissfft) and GoogleTest for its tests, as static mingw-w64 libraries, into
# build-windows/deps. The sources are Debian's own source packages (apt-get source) and
# Debian's googletest sources; nothing comes from anywhere else. Runs once: a complete
# prefix is left alone.
#
# The machine's apt configuration has no deb-src lines, so a private one under the build
# tree mirrors the system's Debian sources as deb-src; the system's sources stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
prefix=$out/deps
work=$out/deps-build
toolchain=$root/cmake/mingw-w64.cmake
packages=(libjpeg-turbo libogg libvorbis kissfft)
stamp=$prefix/.complete
jobs=${BRIX_JOBS:-2}

if [ -f "$stamp" ]; then
    exit 0
fi
echo "windows-deps: building ${packages[*]} and googletest for Windows into $prefix"
rm -rf "$prefix" "$work"
mkdir -p "$prefix/licenses" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" \
    "$work/apt/sources.list.d" "$work/src"

# deb-src twins of the system's Debian sources (deb822 files only carry "Types: deb").
found=0
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q 'deb\.debian\.org\|snapshot\.debian\.org\|ftp\..*debian\.org' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
    found=1
done
if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | grep 'debian' | sed 's/^deb /deb-src /' \
        >"$work/apt/sources.list" || true
    [ -s "$work/apt/sources.list" ] && found=1
fi
touch "$work/apt/sources.list"
[ "$found" = 1 ] || { echo "windows-deps: no Debian apt source found" >&2; exit 1; }
apt=(apt-get -q
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root")
"${apt[@]}" update >/dev/null
(cd "$work/src" && "${apt[@]}" source "${packages[@]}" >/dev/null 2>&1) ||
    { echo "windows-deps: apt-get source failed" >&2; exit 1; }

srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1; }

cmake_build() { # name source-dir cmake-options...
    local name=$1 src=$2
    shift 2
    cmake -S "$src" -B "$work/build-$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBRIX_WINDOWS_DEPS="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$work/$name.log" 2>&1 ||
        { tail -30 "$work/$name.log" >&2; exit 1; }
    cmake --build "$work/build-$name" -j "$jobs" --target install >>"$work/$name.log" 2>&1 ||
        { tail -30 "$work/$name.log" >&2; exit 1; }
}

src=$(srcdir libjpeg-turbo)
cmake_build libjpeg-turbo "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
cp "$src/debian/copyright" "$prefix/licenses/libjpeg-turbo.txt"

src=$(srcdir libogg)
cmake_build libogg "$src" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cp "$src/debian/copyright" "$prefix/licenses/libogg.txt"

src=$(srcdir libvorbis)
cmake_build libvorbis "$src" -DBUILD_TESTING=OFF
cp "$src/debian/copyright" "$prefix/licenses/libvorbis.txt"

src=$(srcdir kissfft)
cmake_build kissfft "$src" -DKISSFFT_DATATYPE=float -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF \
    -DKISSFFT_TOOLS=OFF -DKISSFFT_OPENMP=OFF \
    -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_INSTALL_LIBDIR=lib
cp "$src/debian/copyright" "$prefix/licenses/kissfft.txt"

# GoogleTest, for the engine's tests only (not shipped).
cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
    -Dgtest_disable_pthreads=ON

# The compiler's runtime is linked in statically too.
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licenses/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licenses/mingw-w64.txt"

printf '%s\n' "${packages[@]}" googletest >"$stamp"
echo "windows-deps: done"
