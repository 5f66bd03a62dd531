# With no datafile.dat anywhere (the program copied to a folder of its own, started from
# another) the first archive asset is fatal: a box captioned "SORVEN 02" that waits for
# the viewer, the message naming every place looked at and why each failed on stderr
# too, then a non-zero exit with the display given back.
. "$(dirname "$0")/program_lib.sh"
installed=$INSTALLED_DATA # the data folder of the configured prefix
[ -e "$installed/datafile.dat" ] && skip "a show is installed at $installed"
mkdir -p "$WORK/bin" "$WORK/run"
cp "$SHOW" "$WORK/bin/sorven02"
SHOW=$WORK/bin/sorven02
SHOW_DIR=$WORK/run
SHOW_ARGS=(--no-dialog --windowed --mode 800x600)
start_show
box=
for _ in $(seq 1 300); do
    running || break
    if grep -q "error opening datafile.dat" "$WORK/show.err"; then
        # The box is the GTK dialog window of that name, beside the show's own window.
        for id in $(xdotool search --name '^SORVEN 02$' 2>/dev/null); do
            xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && box=$id
        done
        [ -n "$box" ] && break
    fi
    sleep 0.2
done
[ -n "$box" ] || fail "no box captioned SORVEN 02"
sleep 0.5
import -window root "$SHOTS/error-no-datafile.png"
running || fail "the program did not wait for the box"
dismiss_boxes
code=$(wait_exit 30)
[ "$code" != 0 ] && [ "$code" != timeout ] || fail "exit code $code after a fatal error"
cat >"$WORK/expected" <<END
SORVEN 02: error: error opening datafile.dat, looked for it at:
$WORK/bin/datafile.dat (No such file or directory)
$(realpath -m "$WORK/bin/../share/sorven02")/datafile.dat (No such file or directory)
$installed/datafile.dat (No such file or directory)
$WORK/run/datafile.dat (No such file or directory)
END
grep -A4 "error opening datafile.dat" "$WORK/show.err" | diff "$WORK/expected" - >&2 ||
    fail "the message"
[ -z "$(visible '^SORVEN 02 ?$')" ] || fail "the show window outlived the error"
echo "fatal: box, exit $code"
