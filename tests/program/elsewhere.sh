# Started from a folder that holds nothing of the show, with the options that skip the
# dialog: the show finds datafile.dat beside its executable and runs in an 800 x 600
# window (not a mode of the virtual screen: windows take any size).
. "$(dirname "$0")/program_lib.sh"
SHOW_DIR=$WORK/elsewhere
mkdir -p "$SHOW_DIR"
SHOW_ARGS=(--no-dialog --windowed --mode 800x600)
start_show
# FSAA is on by default: the 4-sample window (its title ends with a blank) replaces the
# first one.
win=$(wait_window '^SORVEN 02 $' 60) || fail "no show window"
[ -z "$(xdotool search --name '^BRIX$' 2>/dev/null)" ] || fail "the dialog showed"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH$HEIGHT" = 800600 ] || fail "window ${WIDTH}x$HEIGHT"
! is_full_screen "$win" || fail "full screen although --windowed"
wait_frames || fail "no frames: the data was not found from $SHOW_DIR"
import -window root "$SHOTS/show-elsewhere-800x600.png"
escape_ends_show "$win"
echo "elsewhere: 800x600 window from an empty folder, exit 0"
