# A desktop taller than 768 lines (run on a 1280 x 1024 screen, its only mode): the
# dialog still offers and selects the desktop's own mode, and Return starts the show in it.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
import -window root "$SHOTS/dialog-tall-desktop.png"
keys Return
win=$(expect_show_window '^SORVEN 02 $')
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X$Y$WIDTH$HEIGHT" = 0012801024 ] || fail "window ${WIDTH}x$HEIGHT at $X,$Y"
escape_ends_show "$win"
echo "tall desktop: Return started the show in 1280x1024, exit 0"
