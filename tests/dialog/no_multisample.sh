# "FSAA" checked on a driver without GL_ARB_multisample (the extension filter preloaded):
# one warning, then the show runs in its first window.
. "$(dirname "$0")/program_lib.sh"
HIDE=$4
start_show LD_PRELOAD="$HIDE" BRIX_HIDE_GL_EXTENSIONS=GL_ARB_multisample
wait_dialog
keys space Return
for _ in $(seq 1 300); do
    grep -q "warning" "$WORK/show.err" && break
    sleep 0.1
done
sleep 0.5
import -window root "$SHOTS/warning-multisample.png"
dismiss_boxes
win=$(expect_show_window '^SORVEN 02$')
sleep 1
[ -z "$(visible '^SORVEN 02 $')" ] || fail "a multisample window"
[ "$(grep -c warning "$WORK/show.err")" = 1 ] || fail "not exactly one warning"
grep -qx "SORVEN 02: warning: Your display adapter does not support GL_ARB_multisample, FSAA is disabled" \
    "$WORK/show.err" || fail "warning text"
wait_frames || fail "no frames of the show after: one warning, the first window kept"
escape_ends_show "$win"
echo "no multisample: one warning, first window, exit 0"
