# The defaults with the one mode chosen: full screen and FSAA. The show runs in the
# 4-sample window (its title ends with a blank) covering the screen, without warnings.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
keys space
import -window root "$SHOTS/dialog-defaults.png"
keys Return
win=$(expect_show_window '^SORVEN 02 $')
is_full_screen "$win" || fail "not full screen"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X$Y$WIDTH$HEIGHT" = 001024768 ] || fail "window ${WIDTH}x$HEIGHT at $X,$Y"
grep -q warning "$WORK/show.err" && fail "a warning"
wait_frames || fail "no frames of the show after: full-screen 4-sample window after the dialog"
import -window root "$SHOTS/show-fullscreen.png"
escape_ends_show "$win"
echo "full screen: multisample window 1024x768, exit 0"
