# On a 16-bit screen no mode passes the dialog's filter, not even the desktop's: the
# program ends with "Could not find any suitable display modes" in a box before the
# dialog shows.
. "$(dirname "$0")/program_lib.sh"
start_show
for _ in $(seq 1 100); do
    grep -q "suitable" "$WORK/show.err" && break
    sleep 0.1
done
sleep 0.5
[ -z "$(visible '^BRIX$')" ] || fail "the dialog showed"
[ -n "$(xdotool search --name '^SORVEN 02$' 2>/dev/null)" ] || fail "no box"
import -window root "$SHOTS/error-no-mode.png"
dismiss_boxes
code=$(wait_exit 20)
grep -qx "SORVEN 02: error: Could not find any suitable display modes" "$WORK/show.err" ||
    fail "message missing"
[ "$code" != 0 ] && [ "$code" != timeout ] || fail "exit code $code"
echo "no suitable mode: exit $code"
