# The Windows show under Wine on Xvfb, driven with the keyboard through xdotool (the
# helpers of the Linux whole-program tests, tests/program/program_lib.sh).
#   program.sh <sorven02.exe> <build dir with datafile.dat> none escape|unicode|no_sound|fatal
# (the third argument stands for the picture-measuring helper, which the cross build lacks)
# escape:  the setup dialog appears with its modes; Run (windowed, no FSAA) shows frames of
#          the show (a screenshot with many colours: glow and grain), Escape ends it, code 0.
# unicode: the same from a folder whose name has a space and letters outside the ANSI
#          code page, started from another folder: the archive beside the executable is
#          found through the path as Windows gives it.
# no_sound: with Windows' own audio (not the tests' silent device) and --no-sound: the
#          show plays whether or not the machine has an output device. Without the option
#          on a machine without one, the error says how to watch anyway.
# fatal:   without datafile.dat the show's error box appears and holds the program; once
#          it is dismissed the program exits with a non-zero code. The places it names
#          are Windows ones, each with why it failed.
. "$(dirname "$0")/../program/program_lib.sh"
CASE=$4
SHOW_RUNNER=(wine)
trap 'stop_show; wineserver -k 2>/dev/null; rm -rf "$WORK"' EXIT

# Presses Return on the show's visible windows: its error box (Wine's boxes take
# synthetic keys, unlike GTK's).
press_return_on_boxes() {
    local id
    for id in $(visible '^SORVEN 02$'); do
        xdotool key --window "$id" Return 2>/dev/null
    done
}

# The dialog, then Run with the first mode (Xvfb's one screen size has no 640 x 480 to
# preselect), windowed and without FSAA: focus starts on the mode list; "Fullscr" is two
# tab stops on, "FSAA" three more. $1: the working directory.
start_and_run() {
    SHOW_DIR=$1
    start_show
    wait_window '^BRIX$' 120 >/dev/null || fail "no setup dialog"
    sleep 1
    import -window root "$SHOTS/win32_dialog.png" 2>/dev/null
    keys Home Tab Tab space Tab Tab Tab space Return
}

# After Run: the show's frames, then Escape ends it with code 0.
play_and_escape() {
    win=$(wait_window '^SORVEN 02$' 60) || fail "no show window"
    [ -z "$(visible '^BRIX$')" ] || fail "the dialog outlived Run"
    # Loading bar, the black pause, then the show: wait for a picture of many colours.
    colours=0
    for _ in $(seq 1 120); do
        running || fail "the show ended early"
        if import -window root "$WORK/shot.png" 2>/dev/null; then
            colours=$(convert "$WORK/shot.png" -format %k info: 2>/dev/null || echo 0)
            [ "$colours" -gt 2000 ] && break
        fi
        sleep 1
    done
    cp "$WORK/shot.png" "$SHOTS/win32_show.png" 2>/dev/null
    [ "$colours" -gt 2000 ] || fail "no frames of the show: $colours colours on the screen"
    escape_ends_show "$win"
}

case $CASE in
escape)
    start_and_run "$BUILD"
    play_and_escape
    echo "escape: $colours colours on screen, exit 0"
    ;;
unicode)
    # "ö" is a different byte in UTF-8 and in the ANSI code page; "Ω" has no ANSI form.
    folder="$WORK/My Shows/Söhne Ω/sorven02"
    mkdir -p "$folder" "$WORK/elsewhere"
    cp "$SHOW" "$BUILD/datafile.dat" "$folder/"
    SHOW=$folder/$(basename "$SHOW")
    start_and_run "$WORK/elsewhere"
    play_and_escape
    ! grep -q "error" "$WORK/show.err" || fail "an error from the show"
    echo "unicode: $colours colours on screen from \"$folder\", exit 0"
    ;;
no_sound)
    unset BRIX_AUDIO
    SHOW_ARGS=(--no-sound)
    start_and_run "$BUILD"
    play_and_escape
    SHOW_ARGS=()
    start_and_run "$BUILD"
    for _ in $(seq 1 300); do
        running || break
        [ -n "$(visible '^SORVEN 02$')" ] && break
        sleep 0.1
    done
    if grep -q "Error initializing output device." "$WORK/show.err"; then
        # No device under this Wine: said before the show's window, with the way out.
        grep -q "^To watch without sound, start sorven02 with --no-sound." "$WORK/show.err" ||
            fail "no word of --no-sound"
        press_return_on_boxes
        code=$(wait_exit 30)
        [ "$code" != 0 ] && [ "$code" != timeout ] || fail "exit code $code without a device"
        echo "no_sound: plays with --no-sound; without it, no device and the way out named"
    else
        stop_show
        echo "no_sound: plays with --no-sound (this Wine has an output device)"
    fi
    ;;
fatal)
    # The show also looks beside its executable, so a copy runs from an empty folder.
    mkdir -p "$WORK/empty"
    cp "$SHOW" "$WORK/empty/sorven02.exe"
    SHOW=$WORK/empty/sorven02.exe
    start_and_run "$WORK/empty"
    for _ in $(seq 1 600); do
        grep -q "SORVEN 02: error:" "$WORK/show.err" && break
        running || break
        sleep 0.1
    done
    grep -q "SORVEN 02: error: error opening datafile.dat" "$WORK/show.err" || fail "no error reported"
    # The executable's folder, which is also the working one: one Windows place.
    places=$(sed -n '/looked for it at:/,$p' "$WORK/show.err" | sed 1d | tr -d '\r')
    [ "$(grep -c . <<<"$places")" = 1 ] && grep -q '^[A-Z]:\\.*\\empty\\datafile\.dat (No such file or directory)$' <<<"$places" ||
        fail "places looked at: $places"
    # The box holds the program until it is dismissed.
    sleep 2
    running || fail "the program ended without waiting for its error box"
    wait_window '^SORVEN 02$' 10 >/dev/null || fail "no error box"
    press_return_on_boxes
    code=$(wait_exit 30)
    [ "$code" != timeout ] || fail "still running after the box was dismissed"
    [ "$code" != 0 ] || fail "exit code 0 after a fatal error"
    echo "fatal: box shown, exit code $code"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
