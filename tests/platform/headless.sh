#!/bin/bash
# The show on the headless backend, which has no loop of its own for the program to hide
# in: every frame, the dialog's answer and the music's end reach the program through its
# callbacks. The backend's clock moves one frame at a time, so the runs are the same on
# any machine. Usage: headless.sh CASE PROGRAM OUTPUT_DIR
set -u
case_name=$1
program=$2
output=$3
err=$(mktemp)
trap 'rm -f "$err"' EXIT
fail() { echo "FAIL ($case_name): $*"; echo "--- stderr:"; cat "$err"; exit 1; }

export BRIX_HEADLESS_REPORT=1
case $case_name in
whole_show | whole_show_shader)
    # To the music's end at 160x90, five frames a second of music; frame 300 (about 51 s
    # into the music, the hand) is kept as a picture. Once with each renderer: the shader
    # one must hold to the end without falling back (no warning on stderr).
    renderer=fixed
    [ "$case_name" = whole_show_shader ] && renderer=shader
    mkdir -p "$output"
    shot=$output/headless_$case_name.ppm
    rm -f "$shot"
    BRIX_HEADLESS_FPS=5 BRIX_HEADLESS_SHOT=300:$shot \
        "$program" --no-dialog --windowed --mode 160x90 --no-fsaa --renderer $renderer 2>"$err"
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc"
    report=$(grep '^headless: ' "$err") || fail "no report of the run"
    [ "$(grep -vc '^headless: ' "$err")" -eq 0 ] || fail "messages on stderr"
    seconds=${report##*, }
    seconds=${seconds% s}
    # The music lasts 151.2 s after the loading (a frame an item) and the 2 s of black: a
    # show that ended early (or never started its music) stops short of that.
    awk -v s="$seconds" 'BEGIN { exit !(s >= 153.2 && s < 170.0) }' ||
        fail "ran $seconds s of its clock, not the whole show"
    # Something was drawn: the picture is not black.
    [ -s "$shot" ] || fail "no picture of frame 300"
    mean=$(python3 -c 'import sys
data = open(sys.argv[1], "rb").read()
pixels = data[data.index(b"255\n") + 4:]
print(sum(pixels) / len(pixels))' "$shot")
    awk -v m="$mean" 'BEGIN { exit !(m > 2.0) }' || fail "frame 300 is black (mean $mean)"
    ;;
dialog_run)
    # The dialog completes after the call that showed it has returned; "Run" with the
    # desktop's mode, then the window is closed 80 frames in (during the black pause).
    BRIX_HEADLESS_DESKTOP=640x360 BRIX_HEADLESS_CLOSE_AFTER=80 \
        "$program" --windowed --no-fsaa 2>"$err"
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc"
    grep -qx 'headless: 80 frames, 2.7 s' "$err" || fail "did not run until the window closed"
    ;;
dialog_exit)
    # "Exit": nothing opens, no frame is drawn.
    BRIX_HEADLESS_DIALOG=exit "$program" --windowed 2>"$err"
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc"
    grep -qx 'headless: 0 frames, 0.0 s' "$err" || fail "frames ran after Exit"
    ;;
*)
    echo "headless.sh: unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok: $case_name"
