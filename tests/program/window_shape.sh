# A window has square pixels: without --aspect the 16:9 picture is letterboxed to the
# window's own shape, so a 640 x 360 window shows it on all its rows and columns (no bars,
# no stretch); with --aspect 4:3 the monitor's shape stands and the picture is a 640 x 270
# band. Measured on frames of the show in the window alone; any level above black counts as
# picture (the bars are cleared to exact black).
. "$(dirname "$0")/program_lib.sh"

# The rows "FIRST LAST" of the picture over ten frames, and its columns the same way.
picture_extent() {
    local top=9999 bottom=-1 left=9999 right=-1 frames=0 m
    for _ in $(seq 1 400); do
        running || fail "the show ended early"
        content_missing && skip "content missing"
        if import -window "$1" -depth 8 "$WORK/win.ppm" 2>/dev/null &&
            m=$("$SHOT_ROWS" "$WORK/win.ppm" 0 640 0); then
            set -- "$1" $m
            if [ "$3" -ge 0 ] && [ $(($4 - $3)) -gt 200 ]; then
                frames=$((frames + 1))
                [ "$3" -lt "$top" ] && top=$3
                [ "$4" -gt "$bottom" ] && bottom=$4
                # Columns: the same measure on the picture turned a quarter.
                convert "$WORK/win.ppm" -rotate 90 "$WORK/turned.ppm"
                set -- "$1" $("$SHOT_ROWS" "$WORK/turned.ppm" 0 360 0)
                [ "$3" -ge 0 ] && [ "$3" -lt "$left" ] && left=$3
                [ "$4" -gt "$right" ] && right=$4
                [ "$frames" = 1 ] && cp "$WORK/win.ppm" "$WORK/frame.ppm"
                [ "$frames" -ge 10 ] && break
            fi
        fi
        sleep 0.3
    done
    [ "$frames" -ge 10 ] || fail "only $frames frames"
    echo "$top $bottom $left $right"
}

while IFS='|' read -r args want; do
    read -r -a SHOW_ARGS <<<"--no-dialog --windowed --mode 640x360 --no-fsaa $args"
    start_show
    win=$(wait_window '^SORVEN 02$' 60) || fail "no show window"
    got=$(picture_extent "$win")
    convert "$WORK/frame.ppm" "$SHOTS/window-640x360${args:+-aspect-${args##* }}.png" 2>/dev/null
    xdotool key --window "$win" Escape
    code=$(wait_exit 30)
    [ "$code" = 0 ] || fail "exit code $code after Escape"
    # rows top..bottom, columns left..right
    [ "$got" = "$want" ] || fail "'$args': picture rows and columns $got, expected $want"
    echo "window 640x360 $args: picture rows and columns $got"
done <<'CASES'
|0 359 0 639
--aspect 4:3|45 314 0 639
CASES
