#!/usr/bin/env bash
# Builds the libraries the engine links in the browser (libjpeg-turbo, libogg, libvorbis,
# kissfft) as static WebAssembly libraries with Debian's emscripten, into build-web/deps.
# The sources are Debian's own source packages (apt-get source); nothing comes from
# anywhere else. Runs once: a complete prefix is left alone.
#
# The machine's apt configuration has no deb-src lines, so a private one under the build
# tree mirrors the system's Debian sources as deb-src; the system's sources stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
prefix=$out/deps
work=$out/deps-build
packages=(libjpeg-turbo libogg libvorbis kissfft)
stamp=$prefix/.complete
jobs=${BRIX_JOBS:-$(nproc)}

if [ -f "$stamp" ]; then
    exit 0
fi
started=$SECONDS
echo "web-deps: building ${packages[*]} for the browser into $prefix"
rm -rf "$prefix" "$work"
mkdir -p "$prefix/licenses" "$prefix/lib" "$prefix/include" "$work/apt/lists/partial" \
    "$work/apt/cache/archives/partial" "$work/apt/sources.list.d" "$work/src"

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
[ "$found" = 1 ] || { echo "web-deps: no Debian apt source found" >&2; exit 1; }
apt=(apt-get -q
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root")
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1; }

log_time() { # name start-seconds
    printf 'web-deps: %-14s %4ds\n' "$1" $((SECONDS - $2))
}

. "$root/scripts/launcher.sh"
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

build() { # name targets...
    local name=$1
    shift
    cmake --build "$work/build-$name" -j "$jobs" --target "$@" >>"$work/$name.log" 2>&1
}

# Each library is built in a subshell of its own, side by side with the others; its log
# is in $work/<name>.log, shown when it fails.
run() { # name function
    local t=$SECONDS
    if "$2" "$1"; then
        log_time "$1" "$t"
    else
        echo "web-deps: $1 failed:" >&2
        local name
        for name in ${1//+/ }; do
            [ -f "$work/$name.log" ] && tail -30 "$work/$name.log" >&2
        done
        return 1
    fi
}

# The library alone: the tools, tests, TurboJPEG and the SIMD code (which needs NASM)
# are not built, so its install rules cannot run; the library and its four public
# headers are copied by hand.
jpeg() {
    local src
    src=$(srcdir libjpeg-turbo)
    configure "$1" "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF &&
        build "$1" jpeg-static || return 1
    cp "$work/build-$1/libjpeg.a" "$prefix/lib/" &&
        cp "$work/build-$1/jconfig.h" "$src/jerror.h" "$src/jmorecfg.h" "$src/jpeglib.h" \
            "$prefix/include/" &&
        cp "$src/debian/copyright" "$prefix/licenses/libjpeg-turbo.txt"
}

# Vorbis finds Ogg in the prefix, so it follows it in the same subshell.
ogg_vorbis() {
    local src
    src=$(srcdir libogg)
    configure libogg "$src" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF &&
        build libogg install || return 1
    cp "$src/debian/copyright" "$prefix/licenses/libogg.txt" || return 1
    src=$(srcdir libvorbis)
    configure libvorbis "$src" -DBUILD_TESTING=OFF && build libvorbis install || return 1
    cp "$src/debian/copyright" "$prefix/licenses/libvorbis.txt"
}

kissfft() {
    local src
    src=$(srcdir kissfft)
    configure "$1" "$src" -DKISSFFT_DATATYPE=float -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF \
        -DKISSFFT_TOOLS=OFF -DKISSFFT_OPENMP=OFF \
        -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_INSTALL_LIBDIR=lib &&
        build "$1" install || return 1
    cp "$src/debian/copyright" "$prefix/licenses/kissfft.txt"
}

# A failure anywhere stops the builds still running.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
pids=()
t=$SECONDS
"${apt[@]}" update >/dev/null
(cd "$work/src" && "${apt[@]}" source "${packages[@]}" >/dev/null 2>&1) ||
    { echo "web-deps: apt-get source failed" >&2; exit 1; }
log_time "sources" "$t"

run libjpeg-turbo jpeg &
pids+=($!)
run libogg+libvorbis ogg_vorbis &
pids+=($!)
run kissfft kissfft &
pids+=($!)
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
[ "$failed" = 0 ] || exit 1

# The toolchain's C and C++ libraries are linked in too.
cp /usr/share/doc/emscripten/copyright "$prefix/licenses/emscripten.txt"

printf '%s\n' "${packages[@]}" >"$stamp"
echo "web-deps: done in $((SECONDS - started))s"
