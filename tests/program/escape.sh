# Run with the first mode, windowed: Escape during the show ends it with exit code 0.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
keys space Tab Tab space Tab Tab Tab space # the mode; "Fullscr" and "FSAA" cleared
keys Return
win=$(expect_show_window '^SORVEN 02$')
wait_frames || fail "no frames of the show"
escape_ends_show "$win"
echo "escape: exit 0"
