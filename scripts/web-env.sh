# Sourced by the web build scripts: what Debian's emscripten needs on this kind of machine.
#
# The node on PATH may not be Debian's, and then it does not find Debian's JavaScript
# modules (acorn, which the toolchain's JS optimiser loads).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emcc finds no Python of its own without this.
export EMSDK_PYTHON=/usr/bin/python3
# CMake runs test programs of a configure step under node: node 20 rejects the toolchain's
# --experimental-wasm-threads, and CMake then misreads type sizes. Node's own fetch is off
# so the program reads files the way it does in the toolchain's tests.
web_emulator="-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch"
