# Shared by the scripts that build the libraries the engine links for another platform
# (windows-deps.sh, web-deps.sh): Debian's own source packages (apt-get source) built
# with that platform's CMake, side by side, into <out>/deps. Nothing comes from anywhere
# else. A complete prefix is left alone.
#
# The machine's apt configuration has no deb-src lines, so a private one under the build
# tree mirrors the system's Debian sources as deb-src; the system's sources stay untouched.
#
# The caller sets root, out, tag (the name its messages start with) and packages, defines
# configure() (name source-dir cmake-options...) for its toolchain, then calls
# deps_begin, fetch_sources, start_libraries, wait_builds and deps_end.
prefix=$out/deps
work=$out/deps-build
stamp=$prefix/.complete
jobs=${BRIX_JOBS:-$(nproc)}
. "$root/scripts/launcher.sh"

deps_begin() { # what-else-and-where-for (words after the package list)
    if [ -f "$stamp" ]; then
        exit 0
    fi
    started=$SECONDS
    echo "$tag: building ${packages[*]}$1 into $prefix"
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
    [ "$found" = 1 ] || { echo "$tag: no Debian apt source found" >&2; exit 1; }
    apt=(apt-get -q
        -o "Dir::Etc::SourceList=$work/apt/sources.list"
        -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
        -o "Dir::State::Lists=$work/apt/lists"
        -o "Dir::Cache=$work/apt/cache"
        -o "Debug::NoLocking=1"
        -o "APT::Sandbox::User=root")
}

srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1; }

log_time() { # name start-seconds
    printf '%s: %-14s %4ds\n' "$tag" "$1" $((SECONDS - $2))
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
        echo "$tag: $1 failed:" >&2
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

fetch_sources() {
    local t=$SECONDS
    "${apt[@]}" update >/dev/null
    (cd "$work/src" && "${apt[@]}" source "${packages[@]}" >/dev/null 2>&1) ||
        { echo "$tag: apt-get source failed" >&2; exit 1; }
    log_time "sources" "$t"
}

start_libraries() {
    run libjpeg-turbo jpeg &
    pids+=($!)
    run libogg+libvorbis ogg_vorbis &
    pids+=($!)
    run kissfft kissfft &
    pids+=($!)
}

wait_builds() {
    local failed=0 pid
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    [ "$failed" = 0 ] || exit 1
}

deps_end() { # names of what was built besides the packages
    printf '%s\n' "${packages[@]}" "$@" >"$stamp"
    echo "$tag: done in $((SECONDS - started))s"
}
