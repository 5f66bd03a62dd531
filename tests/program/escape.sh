# Escape during the show ends it with exit code 0.
. "$(dirname "$0")/lib.sh"
start_show "$BUILD"
win=$(wait_window "SORVEN 02" 120) || fail "no show window"
sleep 4 # precalculation, the black pause, then frames
xdotool key --window "$win" Escape
code=$(wait_show 30)
cat "$BUILD/show.err" >&2
[ "$code" = 0 ] || fail "exit code $code after Escape"
echo "escape: exit 0"
