# On a screen whose only mode the dialog does not offer (run on a 1280 x 1024 screen) the
# program ends with "Could not find any suitable display modes" before the dialog shows.
. "$(dirname "$0")/program_lib.sh"
start_show
for _ in $(seq 1 100); do
    grep -q "suitable" "$WORK/show.err" && break
    sleep 0.1
done
sleep 0.5
[ -z "$(visible '^BRIX$')" ] || fail "the dialog showed"
import -window root "$SHOTS/error-no-mode.png"
dismiss_boxes
code=$(wait_exit 20)
grep -qx "SORVEN 02: error: Could not find any suitable display modes" "$WORK/show.err" ||
    fail "message missing"
[ "$code" != 0 ] && [ "$code" != timeout ] || fail "exit code $code"
echo "no suitable mode: exit $code"
