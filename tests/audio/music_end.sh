# The end of the music ends the show with exit code 0: Page Down jumps close to the end
# (each press moves one pattern on), then the music plays out on its own.
. "$(dirname "$0")/../program/lib.sh"
PRESSES=$4
start_show "$BUILD"
win=$(wait_window "SORVEN 02" 120) || fail "no show window"
sleep 4 # precalculation, the black pause, then frames
kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended before any key"
for _ in $(seq 1 "$PRESSES"); do
    xdotool key --window "$win" Next
    sleep 0.2
done
code=$(wait_show 120)
cat "$BUILD/show.err" >&2
[ "$code" = 0 ] || fail "exit code $code at the end of the music"
echo "music end: exit 0"
