# The chosen aspect letterboxes the 16:9 picture to aspectFactor of the screen height:
# 4:3 0.75 (576 rows), 16:10 0.9 (691 rows), 16:9 1.0 (768 rows). Measured on the loading
# bar, 5 % of the picture height (28, 35 and 38 rows whose centres it covers), and, once the
# show runs, on the picture itself.
. "$(dirname "$0")/program_lib.sh"
choice=$4 # 0 4:3, 1 16:10, 2 16:9
case $choice in
0) rows=576 first=96 bar=28 ;;
1) rows=691 first=39 bar=35 ;;
2) rows=768 first=0 bar=38 ;;
esac
start_show
wait_dialog
downs=()
for _ in $(seq 1 "$choice"); do downs+=(Down); done
# The mode, the aspect, windowed and without multisampling (whose edge pixels would blur the
# bar's height).
keys space Tab "${downs[@]}" Tab space Tab Tab Tab space
import -window root "$SHOTS/dialog-aspect-$choice.png"
keys Return
win=$(expect_show_window '^SORVEN 02 ?$')

# The bar as it grows, then (with content) the frames. The bars beside the picture are
# cleared to exact black, while the picture's own edges are often only a few levels above
# it (the opening's vignette), so any level above 0 counts as picture.
widest=0 top=9999 bottom=-1 frames=0
for _ in $(seq 1 400); do
    m=$(measure 0 200 0) || m="picture -1 -1 white 0"
    set -- $m
    [ "$5" -gt "$widest" ] && widest=$5
    if [ "$2" -ge 0 ] && [ $(($3 - $2)) -gt 400 ]; then
        frames=$((frames + 1))
        [ "$2" -lt "$top" ] && top=$2
        [ "$3" -gt "$bottom" ] && bottom=$3
        [ "$frames" = 1 ] && cp "$WORK/shot.ppm" "$WORK/frame.ppm"
        [ "$frames" -ge 10 ] && break
    fi
    if content_missing; then
        # The window still shows the last bar behind the error box.
        sleep 0.5
        if m=$(measure 0 200 0); then
            set -- $m
            [ "$5" -gt "$widest" ] && widest=$5
            convert "$WORK/shot.ppm" "$SHOTS/loading-aspect-$choice.png"
        fi
        dismiss_boxes
        break
    fi
    running || break
    sleep 0.3
done
[ $((widest - bar)) -ge -1 ] && [ $((widest - bar)) -le 1 ] ||
    fail "loading bar $widest rows high, expected $bar"
if [ "$frames" = 0 ]; then
    content_missing || fail "neither frames nor a content error"
    echo "aspect $choice: loading bar $widest rows (frames not checked: content missing)"
    exit 0
fi
convert "$WORK/frame.ppm" "$SHOTS/show-aspect-$choice.png"
[ "$top" = "$first" ] && [ $((bottom - top + 1)) = "$rows" ] ||
    fail "picture rows $top..$bottom, expected $rows rows from $first"
escape_ends_show "$win"
echo "aspect $choice: loading bar $widest rows, picture rows $top..$bottom"
