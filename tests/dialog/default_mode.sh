# The virtual screen has one mode, 1024 x 768, and no 640 x 480: the dialog selects the
# desktop's own mode, so Return on the untouched dialog starts the show (full screen with
# FSAA, the defaults) in that mode.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
import -window root "$SHOTS/dialog-untouched.png"
keys Return
win=$(expect_show_window '^SORVEN 02 $')
is_full_screen "$win" || fail "not full screen"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X$Y$WIDTH$HEIGHT" = 001024768 ] || fail "window ${WIDTH}x$HEIGHT at $X,$Y"
grep -q "error" "$WORK/show.err" && fail "an error"
escape_ends_show "$win"
echo "default mode: Return started the show in 1024x768, exit 0"
