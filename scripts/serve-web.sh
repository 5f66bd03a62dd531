#!/usr/bin/env bash
# Serves the web build (build-web/sorven02-web, or the folder given) on 127.0.0.1 and
# prints its address. The port is BRIX_WEB_PORT (default 8080; 0 picks a free one).
# It sends what a host of the show should send: .wasm as application/wasm, and the
# cross-origin isolation headers, which let the page play its sound through an
# AudioWorklet (it needs SharedArrayBuffer). BRIX_WEB_ISOLATED=0 leaves those out, as a
# host that does not send them would: the page then plays through a ScriptProcessorNode.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-web/sorven02-web}
if [ ! -f "$dir/index.html" ] || [ ! -f "$dir/sorven02.wasm" ]; then
    echo "serve-web: $dir holds no web build; run scripts/build-web.sh first" >&2
    exit 1
fi
exec python3 - "$dir" "${BRIX_WEB_PORT:-8080}" "${BRIX_WEB_ISOLATED:-1}" <<'PY'
import functools, http.server, sys

isolated = sys.argv[3] != "0"

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".dat": "application/octet-stream"})

    def end_headers(self):
        if isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(
    ("127.0.0.1", int(sys.argv[2])), functools.partial(Handler, directory=sys.argv[1]))
print("serve-web: http://127.0.0.1:%d/ (Ctrl-C stops it)" % server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
