# Sourced by the web build scripts: what Debian's emscripten needs on this kind of machine.
#
# The node on PATH may not be Debian's, and then it does not find Debian's JavaScript
# modules (acorn, which the toolchain's JS optimiser loads).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's Python, which emcc's tools are written for, whatever python3 comes first on PATH.
export EMSDK_PYTHON=/usr/bin/python3
# CMake runs test programs of a configure step under node: node 20 rejects the toolchain's
# --experimental-wasm-threads, and CMake then misreads type sizes. Node's fetch is turned
# off: the toolchain's loader would otherwise try to fetch the .wasm from a file path.
web_emulator="-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch"
# The show is linked to a .js that our own page (src/platform/web/page/) loads, never to an
# .html: Debian's emcc fails in its HTML minifier at -O1 and above (-sMINIFY_HTML=0 would
# be needed otherwise).
