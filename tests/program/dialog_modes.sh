# The setup dialog's display modes, one case a run: keys pressed on the dialog, then
# Return; the show's window must come in the chosen form once the dialog is gone, with
# neither an error nor a warning, and Escape end it with code 0.
#   dialog_modes.sh SHOW BUILD SHOT_ROWS CASE
# default_mode  the screen's one mode is 1024 x 768, with no 640 x 480: the dialog selects
#               the desktop's own mode, so Return on the untouched dialog starts the show
#               in it with the defaults (full screen, FSAA).
# tall_desktop  the same on a screen taller than 768 lines (1280 x 1024, its only mode):
#               the dialog still offers and selects the desktop's own mode.
# fullscreen    the one mode chosen with the defaults: the 4-sample window (its title ends
#               with a blank) covers the screen and shows frames.
# windowed      a mode chosen, "Fullscr" and "FSAA" cleared: an ordinary window of the
#               mode's size, opened only once the dialog is gone, showing frames.
. "$(dirname "$0")/program_lib.sh"
CASE=$4
# The screen's size (SCREEN is taken: getwindowgeometry --shell sets it to a number).
DESKTOP=$(xdotool getdisplaygeometry | tr " " x)

# choice: keys pressed on the dialog before Return; shot: its screenshot; frames: the
# screenshot of the running show, or none when the case does not wait for frames.
case $CASE in
default_mode) choice=() shot=dialog-untouched full=1 frames= ;;
tall_desktop) choice=() shot=dialog-tall-desktop full=1 frames= ;;
fullscreen) choice=(space) shot=dialog-defaults full=1 frames=show-fullscreen ;;
windowed) choice=(space Tab Tab space Tab Tab Tab space) shot=dialog-windowed full=0 frames=show-windowed ;;
*) fail "unknown case $CASE" ;;
esac

start_show
wait_dialog
keys "${choice[@]}"
import -window root "$SHOTS/$shot.png"
keys Return
if [ "$full" = 1 ]; then
    win=$(expect_show_window '^SORVEN 02 $')
    is_full_screen "$win" || fail "not full screen"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$X,$Y ${WIDTH}x$HEIGHT" = "0,0 $DESKTOP" ] || fail "window ${WIDTH}x$HEIGHT at $X,$Y"
else
    win=$(expect_show_window '^SORVEN 02$')
    ! is_full_screen "$win" || fail "full screen although Fullscr was cleared"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "${WIDTH}x$HEIGHT" = 1024x768 ] || fail "window ${WIDTH}x$HEIGHT"
fi
grep -q "error\|warning" "$WORK/show.err" && fail "an error or a warning"
if [ -n "$frames" ]; then
    wait_frames || fail "no frames of the show after: $CASE"
    import -window root "$SHOTS/$frames.png"
fi
escape_ends_show "$win"
echo "$CASE: window ${WIDTH}x$HEIGHT, exit 0"
