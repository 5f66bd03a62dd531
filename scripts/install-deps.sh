#!/usr/bin/env bash
# Installs the Debian packages the build, the show and the tests need.
# Does nothing when every package is already present.
set -euo pipefail
packages=(
    build-essential cmake pkg-config
    libsdl2-dev libjpeg62-turbo-dev libvorbis-dev libkissfft-dev libstb-dev
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    libgtk-3-dev libx11-dev libxrandr-dev libfreetype-dev fonts-dejavu-core libebur128-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libgtest-dev googletest
    xvfb xauth xdotool x11-apps x11-utils imagemagick vorbis-tools ffmpeg
    # The full-screen fault cases: a real X server with modes to switch between.
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
    file dpkg-dev desktop-file-utils
    # Review of the package: lintian, AppStream metadata, the manual page.
    lintian appstream man-db
    clang libclang-rt-14-dev
    apitrace
    # The Windows build: mingw-w64's 64-bit compilers (posix threads), Wine to run and test it.
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev wine wine64 zip
    # The web build: emscripten with its prebuilt system libraries; headless chromium and
    # the DevTools protocol's client for its tests.
    emscripten chromium python3-websocket
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
