# Without datafile.dat the first archive asset is fatal: the exact message in a box that
# waits for the viewer, then a non-zero exit with the display given back.
. "$(dirname "$0")/../dialog/program_lib.sh"
BUILD=$WORK # a directory without datafile.dat
start_show
wait_dialog
keys space Return # full screen, FSAA: the default choices
for _ in $(seq 1 600); do
    running || break
    grep -q "error opening datafile.dat" "$WORK/show.err" && dismiss_boxes
    sleep 0.2
done
code=$(wait_exit 30)
grep -q "^SORVEN 02: error: error opening datafile.dat$" "$WORK/show.err" ||
    fail "the message is missing"
[ "$code" != 0 ] && [ "$code" != timeout ] || fail "exit code $code after a fatal error"
[ -z "$(visible '^SORVEN 02 ?$')" ] || fail "the show window outlived the error"
echo "fatal: exit $code"
