#!/usr/bin/env bash
# Runs one Windows test in a Wine prefix of its own, a fresh copy of the build's base
# prefix, so that tests run side by side: each has its own wineserver, and with --display
# its own X server, so no test sees another's windows. The copy is removed when the test
# passes and kept for a look when it fails.
#   run.sh [--display] <base prefix> <own prefix> <command...>
set -u
display=0
if [ "$1" = --display ]; then
    display=1
    shift
fi
base=$1
own=$2
shift 2

[ -f "$base/system.reg" ] || { echo "run.sh: no Wine prefix at $base" >&2; exit 1; }
rm -rf "$own"
mkdir -p "$(dirname "$own")" && cp -a "$base" "$own" || exit 1
export WINEPREFIX=$own

XVFB=
cleanup() {
    wineserver -k 2>/dev/null
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
    [ -n "${XDIR:-}" ] && rm -rf "$XDIR"
}
trap cleanup EXIT

if [ "$display" = 1 ]; then
    # Xvfb picks a free display number itself (-displayfd), so servers started together
    # never race for one.
    XDIR=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$XDIR/display" \
        >"$XDIR/log" 2>&1 &
    XVFB=$!
    for _ in $(seq 1 100); do
        [ -s "$XDIR/display" ] && break
        kill -0 "$XVFB" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$XDIR/display" ] || { echo "run.sh: Xvfb did not start" >&2; cat "$XDIR/log" >&2; exit 1; }
    export DISPLAY=:$(head -1 "$XDIR/display")
fi

"$@"
code=$?
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
[ "$code" = 0 ] && rm -rf "$own"
exit "$code"
