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

cleanup() {
    wineserver -k 2>/dev/null
}
trap cleanup EXIT

# With --display, an X server of its own around the command; Wine is stopped before the
# server goes.
runner=()
[ "$display" = 1 ] && runner=("$(dirname "$0")/../support/xvfb_run.sh" 1024x768x24)
"${runner[@]}" bash -c '"$@"; code=$?; wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
    exit $code' run.sh "$@"
code=$?
[ "$code" = 0 ] && rm -rf "$own"
exit "$code"
