#!/usr/bin/env bash
# Cross-builds the show for 64-bit Windows into build-windows/ and packs
# build-windows/sorven02-windows.zip: the stripped sorven02.exe, datafile.dat, a readme, the
# show's licence and the licences of the libraries linked into it. The content comes from the host build in build/ (only its
# content targets are built here); the Windows libraries from scripts/windows-deps.sh.
# Without arguments it builds the show and the Windows test programs; arguments go to
# the cross build's cmake --build (e.g. --target sorven02). Each phase's time is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${BRIX_JOBS:-$(nproc)}
scripts/install-deps.sh
phase_start=$SECONDS
phase() { # name: the time since the last phase ended
    printf 'build-windows: %-13s %4ds\n' "$1" $((SECONDS - phase_start))
    phase_start=$SECONDS
}

# Content from the host build (nothing to do after scripts/build.sh).
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build -j "$jobs" --target datafile show_models >/dev/null
phase "host content"

BRIX_JOBS=$jobs scripts/windows-deps.sh
phase "libraries"

out=build-windows
. scripts/launcher.sh
cmake -S . -B $out/build -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DBRIX_PLATFORM=win32 \
    -DBRIX_HOST_CONTENT_DIR="$root/build" "${launcher[@]}" >/dev/null
phase "configure"
# The show and the test programs that run; not the host-side checks of "all".
[ $# -gt 0 ] || set -- --target sorven02 test_win32_engine test_win32_backend
cmake --build $out/build -j "$jobs" "$@" >"$out/build.log" 2>&1 ||
    { tail -40 "$out/build.log" >&2; exit 1; }
phase "cross build"

exe=$out/build/sorven02.exe
# Only DLLs that every Windows has.
allowed='^(kernel32|user32|gdi32|opengl32|glu32|winmm|msvcrt|advapi32|shell32|ole32)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}')
for dll in $imports; do
    if ! [[ $dll =~ $allowed ]]; then
        echo "build-windows: sorven02.exe imports $dll, which Windows does not ship" >&2
        exit 1
    fi
done

stage=$out/stage
rm -rf "$stage" "$out/sorven02-windows.zip"
mkdir -p "$stage/sorven02/licenses"
# Stripped: the debug sections are half a megabyte nobody who runs the show needs.
x86_64-w64-mingw32-strip -o "$stage/sorven02/sorven02.exe" "$exe"
cp "$out/build/datafile.dat" "$stage/sorven02/"
cp "$out"/deps/licenses/*.txt "$stage/sorven02/licenses/"
# A readme and the show's own licence, with Windows line ends for Notepad.
sed 's/$/\r/' cmake/install/README-windows.txt >"$stage/sorven02/README.txt"
sed 's/$/\r/' LICENSE >"$stage/sorven02/LICENSE.txt"
# The archive holds JPEG and Ogg data that do not compress further: stored as it is.
(cd "$stage" && zip -qr -n .dat "$root/$out/sorven02-windows.zip" sorven02)
phase "zip"
echo "build-windows: $out/sorven02-windows.zip ($(echo $imports | tr ' ' ','))"
