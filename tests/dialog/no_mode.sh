# The virtual screen has no 640 x 480 mode, so nothing is preselected and "Run" untouched
# is the fatal "Error 7678"; no show window is opened.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
keys Return
for _ in $(seq 1 100); do
    grep -q "Error 7678" "$WORK/show.err" && break
    sleep 0.1
done
sleep 0.5
import -window root "$SHOTS/error-7678.png"
dismiss_boxes
code=$(wait_exit 20)
grep -qx "SORVEN 02: error: Error 7678" "$WORK/show.err" || fail "message missing"
[ "$code" != 0 ] && [ "$code" != timeout ] || fail "exit code $code"
echo "no mode: Error 7678, exit $code"
