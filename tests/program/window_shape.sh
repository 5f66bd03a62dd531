# A window has square pixels: without --aspect the 16:9 picture is letterboxed to the
# window's own shape, bars above and below a window taller than 16:9 and beside a wider
# one, so a 640 x 360 window shows it on all its rows and columns (no bars, no stretch);
# with --aspect 4:3 the monitor's shape stands and the picture is a 640 x 270 band. A
# window resized by the user is filled the same way at its new size; resized past what the
# GL draws (a driver with smaller limits, through $HIDE_GL), the largest size it draws is
# filled that way in the window's middle, black around it, and one line names the limit.
# Measured on frames of the show in the window alone; any level above black counts as
# picture (the bars are cleared to exact black).
. "$(dirname "$0")/program_lib.sh"

# The rows "FIRST LAST" of the picture in a W x H window ($2, $3) over ten frames, and its
# columns the same way.
picture_extent() {
    local top=9999 bottom=-1 left=9999 right=-1 frames=0 m w=$2 h=$3
    for _ in $(seq 1 400); do
        running || fail "the show ended early"
        content_missing && skip "content missing"
        if import -window "$1" -depth 8 "$WORK/win.ppm" 2>/dev/null &&
            [ "$(identify -format %wx%h "$WORK/win.ppm")" = "${w}x$h" ] &&
            m=$("$SHOT_ROWS" "$WORK/win.ppm" 0 "$w" 0); then
            set -- "$1" $m
            if [ "$3" -ge 0 ] && [ $(($4 - $3)) -gt 200 ]; then
                frames=$((frames + 1))
                [ "$3" -lt "$top" ] && top=$3
                [ "$4" -gt "$bottom" ] && bottom=$4
                # Columns: the same measure on the picture turned a quarter.
                convert "$WORK/win.ppm" -rotate 90 "$WORK/turned.ppm"
                set -- "$1" $("$SHOT_ROWS" "$WORK/turned.ppm" 0 "$h" 0)
                [ "$3" -ge 0 ] && [ "$3" -lt "$left" ] && left=$3
                [ "$4" -gt "$right" ] && right=$4
                [ "$frames" = 1 ] && cp "$WORK/win.ppm" "$WORK/frame.ppm"
                [ "$frames" -ge 10 ] && break
            fi
        fi
        sleep 0.3
    done
    [ "$frames" -ge 10 ] || fail "only $frames frames of ${w}x$h"
    echo "$top $bottom $left $right"
}

# The window's size, its size after a resize ("-": none), the GL's limit ("-": its own),
# the options, the picture's rows top..bottom and columns left..right in the final size,
# and what stderr says then ("-": nothing asked).
while IFS='|' read -r size resized limit args want says; do
    read -r -a SHOW_ARGS <<<"--no-dialog --windowed --mode $size --no-fsaa $args"
    if [ "$limit" = - ]; then
        start_show
    else
        start_show LD_PRELOAD="$HIDE_GL" "$limit"
    fi
    win=$(wait_window '^SORVEN 02$' 60) || fail "no show window"
    final=$size
    if [ "$resized" != - ]; then
        # Once the show runs: the screen-sized textures are made anew then.
        picture_extent "$win" ${size/x/ } >/dev/null
        xdotool windowsize "$win" ${resized/x/ }
        # The frame being drawn when the size changed still has the old one.
        sleep 1
        final=$resized
    fi
    got=$(picture_extent "$win" ${final/x/ })
    name=window-$size
    [ "$resized" != - ] && name+=-to-$resized
    [ "$limit" != - ] && name+=-limit-${limit##*=}
    name+=${args:+-${args//[ :-]/}}
    convert "$WORK/frame.ppm" "$SHOTS/$name.png" 2>/dev/null
    xdotool key --window "$win" Escape
    code=$(wait_exit 30)
    [ "$code" = 0 ] || fail "exit code $code after Escape"
    [ "$got" = "$want" ] || fail "$size $resized $limit '$args': picture rows and columns $got, expected $want"
    if [ "$says" != - ]; then
        grep -q -- "$says" "$WORK/show.err" || fail "stderr lacks: $says"
        [ "$(grep -c "larger than this GL draws" "$WORK/show.err")" = 1 ] ||
            fail "not one line on the limit"
    fi
    echo "window $size $resized $limit $args: picture rows and columns $got"
done <<'CASES'
640x360|-|-||0 359 0 639|-
640x480|-|-||60 419 0 639|-
800x360|-|-||0 359 80 719|-
640x360|-|-|--aspect 4:3|45 314 0 639|-
640x360|800x360|-||0 359 80 719|-
640x360|640x480|-||60 419 0 639|-
640x360|800x360|-|--aspect 4:3|45 314 0 799|-
640x360|800x360|-|--renderer shader|0 359 80 719|-
640x360|800x480|BRIX_GL_MAX_VIEWPORT=700||44 436 50 749|^SORVEN 02: a window of 800x480 is larger than this GL draws (GL_MAX_VIEWPORT_DIMS 700x700); the show draws 700x480 of it, in its middle$
640x360|800x480|BRIX_GL_MAX_VIEWPORT=700|--renderer shader|44 436 50 749|(GL_MAX_VIEWPORT_DIMS 700x700)
CASES
