# The whole show from the archive to the end of the music, in full screen with FSAA: each
# pattern is shown for a moment (Page Down jumps to the next one), and the end of the
# music ends the program with exit code 0.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
keys space Return
win=$(expect_show_window '^SORVEN 02 ?$')
wait_frames || fail "no frames of the show"
for pattern in $(seq 1 32); do
    running || break
    import -window root "$WORK/p.ppm" 2>/dev/null && [ $((pattern % 4)) = 0 ] &&
        cp "$WORK/p.ppm" "$SHOTS/whole-show-p$pattern.ppm"
    xdotool key --window "$win" Next
    sleep 1.5
done
code=$(wait_exit 120)
[ "$code" = 0 ] || fail "exit code $code at the end of the music"
echo "whole show: ended with the music, exit 0"
