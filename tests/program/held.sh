# Pause holds the picture: it is drawn once and stays as it is (with --stats, whose frame
# rate would change with every frame drawn), it is drawn again when the window is
# uncovered (whose pixels are lost on a server without backing store), and a second Pause
# lets the show run on.
. "$(dirname "$0")/program_lib.sh"

SHOW_ARGS=(--no-dialog --windowed --mode 640x360 --no-fsaa --stats)
start_show
win=$(wait_window '^SORVEN 02$' 60) || fail "no show window"

# The window's picture into $WORK/$1.ppm; fails when it is all black.
shot() {
    import -window "$win" -depth 8 "$WORK/$1.ppm" 2>/dev/null || return 1
    set -- $("$SHOT_ROWS" "$WORK/$1.ppm" 0 640 0)
    [ "$2" -ge 0 ] && [ $(($3 - $2)) -gt 200 ]
}
# The show's processor time in clock ticks (user and system).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$(cat "$WORK/show.pid")/stat"; }

for _ in $(seq 1 400); do
    content_missing && skip "content missing"
    running || fail "the show ended early"
    shot running && break
    sleep 0.3
done
shot running || fail "no frames of the show"

# Two patterns on, where the opening's head and title fill the picture.
xdotool key --window "$win" Next
sleep 0.3
xdotool key --window "$win" Next
sleep 1
xdotool key --window "$win" Pause
sleep 1
shot held1 || fail "no picture after Pause"
before=$(cpu_ticks)
sleep 2
after=$(cpu_ticks)
shot held2 || fail "no picture while held"
cmp -s "$WORK/held1.ppm" "$WORK/held2.ppm" || fail "the held picture was drawn again"
echo "held: $((after - before)) clock ticks of processor time in 2 s"

# Unmapped and mapped again, the window's pixels are gone until the show draws them.
xdotool windowunmap --sync "$win"
xdotool windowmap --sync "$win"
sleep 1
shot uncovered || fail "the uncovered window stayed black"
# The same moment drawn again: only the grain (a few levels) and the frame rate in the
# statistics (top left) may differ.
differ=$(compare -metric AE -fuzz 12% "$WORK/held1.ppm" "$WORK/uncovered.ppm" \
    -crop 480x360+160+0 null: 2>&1)
[ "${differ%%.*}" -lt 1700 ] 2>/dev/null ||
    fail "the uncovered window does not show the held picture ($differ pixels differ)"
echo "uncovered: $differ pixels differ from the held picture"
convert "$WORK/uncovered.ppm" "$SHOTS/held-uncovered.png"

xdotool key --window "$win" Pause
sleep 1
shot run1 || fail "no picture after the second Pause"
sleep 1
shot run2 || fail "no picture after the second Pause"
cmp -s "$WORK/run1.ppm" "$WORK/run2.ppm" && fail "the show did not run on after the second Pause"
escape_ends_show "$win"
echo "held: drawn once, again when uncovered, runs on after the second Pause"
