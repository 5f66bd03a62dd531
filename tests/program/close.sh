# Closing the show window (a window manager's close request) ends the show with exit
# code 0.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
keys space Tab Tab space Tab Tab Tab space
keys Return
win=$(expect_show_window '^SORVEN 02$')
wait_frames || fail "no frames of the show"
"$XCLOSE" "$win"
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "exit code $code after closing the window"
echo "close: exit 0"
