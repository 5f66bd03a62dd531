# A mode chosen, "Fullscr" and "FSAA" cleared: the show runs in an ordinary window of the
# mode's size that opens only once the dialog is gone.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
keys space Tab Tab space Tab Tab Tab space # select the mode, clear "Fullscr" and "FSAA"
import -window root "$SHOTS/dialog-windowed.png"
keys Return
win=$(expect_show_window '^SORVEN 02$')
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] || fail "window ${WIDTH}x$HEIGHT"
! is_full_screen "$win" || fail "full screen although Fullscr was cleared"
wait_frames || fail "no frames of the show after: windowed 1024x768 window after the dialog"
import -window root "$SHOTS/show-windowed.png"
escape_ends_show "$win"
echo "windowed: 1024x768 window, exit 0"
