#!/usr/bin/env bash
# Runs a command on an Xvfb server of its own and stops the server after it.
#   xvfb_run.sh <W>x<H>x<depth> COMMAND [ARGS...]
# The server picks a free display number itself (-displayfd) and says it only once it
# listens, so runs started together, by this project or by anyone else on the machine,
# never race for a number as `xvfb-run -a` does (it checks for a lock file, then starts
# the server, and a run that loses the race gets "cannot open the display").
set -u
[ $# -ge 2 ] || { echo "usage: xvfb_run.sh WxHxD COMMAND [ARGS...]" >&2; exit 2; }
screen=$1
shift

XDIR=$(mktemp -d "${TMPDIR:-/tmp}/xvfb_run.XXXXXX") || exit 1
XVFB=
cleanup() {
    if [ -n "$XVFB" ]; then
        kill "$XVFB" 2>/dev/null
        wait "$XVFB" 2>/dev/null
    fi
    rm -rf "$XDIR"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# -noreset: by default the server resets whenever its last client leaves, and a client that
# connects during the reset is refused. SDL opens the display once to see that it works,
# closes it and opens it again at once: on a loaded machine that second open fell into the
# reset, and the show found no display.
# -nopn: a display whose sockets the server cannot all make (its abstract socket held by a
# server of another mount namespace, say, which our clients would reach first) is passed
# over for the next free one instead of served in part.
# A key of its own, as xvfb-run makes one: the server reads only the cookie of each entry,
# so the entry's display number need not be known before the server picks it.
cookie=$(mcookie)
touch "$XDIR/server.auth" "$XDIR/client.auth"
xauth -q -f "$XDIR/server.auth" add :0 . "$cookie" || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -nopn -noreset -auth "$XDIR/server.auth" \
    3>"$XDIR/display" >"$XDIR/log" 2>&1 &
XVFB=$!
for _ in $(seq 1 300); do
    [ -s "$XDIR/display" ] && break
    kill -0 "$XVFB" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$XDIR/display" ]; then
    echo "xvfb_run.sh: Xvfb did not start within 30 s:" >&2
    cat "$XDIR/log" >&2
    exit 1
fi
export DISPLAY=:$(tr -dc 0-9 <"$XDIR/display")
export XAUTHORITY=$XDIR/client.auth
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" || exit 1
# The command runs as a child, not with exec, so that the server is stopped after it.
"$@"
code=$?
# A failure says what became of the server, so that a display lost mid-run is told apart
# from a fault of the program.
if [ "$code" != 0 ]; then
    kill -0 "$XVFB" 2>/dev/null || echo "xvfb_run.sh: the X server on $DISPLAY had ended" >&2
    grep -v '^$' "$XDIR/log" | tail -5 | sed 's/^/xvfb_run.sh: server: /' >&2
fi
exit "$code"
