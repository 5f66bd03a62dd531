# Closing the show window ends the show with exit code 0.
. "$(dirname "$0")/lib.sh"
start_show "$BUILD"
win=$(wait_window "SORVEN 02" 120) || fail "no show window"
sleep 4
"$XCLOSE" "$win"
code=$(wait_show 30)
cat "$BUILD/show.err" >&2
[ "$code" = 0 ] || fail "exit code $code after closing the window"
echo "close: exit 0"
