# The command line without a display: --help and --version answer on stdout with code 0;
# an unknown option or a bad value prints the reason and the usage on stderr, code 2,
# before anything is opened.
SHOW=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
run() {
    "$SHOW" "$@" >"$WORK/out" 2>"$WORK/err"
    echo $?
}
code=$(DISPLAY= run --help)
[ "$code" = 0 ] || fail "--help: exit $code"
grep -q '^usage: sorven02 \[options\]' "$WORK/out" || fail "--help: no usage"
for opt in --no-dialog --windowed --fullscreen "--mode WxH" "--aspect 4:3|16:10|16:9" --loop \
    --no-fsaa --stats --no-vsync --no-sound --version; do
    grep -qF -- "$opt" "$WORK/out" || fail "--help lacks $opt"
done
for key in Escape Pause "Page Up" "Page Down" Home; do
    grep -q "^  $key  " "$WORK/out" || fail "--help lacks the key $key"
done
cp "$WORK/out" "$WORK/help"
code=$(DISPLAY= run -h)
[ "$code" = 0 ] && cmp -s "$WORK/out" "$WORK/help" || fail "-h is not --help: exit $code"
for v in --version -v; do
    code=$(DISPLAY= run $v)
    [ "$code" = 0 ] && grep -qx 'SORVEN 02 [0-9.]*' "$WORK/out" || fail "$v: exit $code"
done

# An answer that cannot be written is no answer: code 1 and the reason.
for opt in --help --version; do
    "$SHOW" $opt >/dev/full 2>"$WORK/err"
    code=$?
    [ "$code" = 1 ] || fail "$opt >/dev/full: exit $code"
    grep -q "cannot write to standard output: No space left on device" "$WORK/err" ||
        fail "$opt >/dev/full: $(cat "$WORK/err")"
done

# case: arguments | first line on stderr
while IFS='|' read -r args reason; do
    # shellcheck disable=SC2086
    code=$(DISPLAY= run $args)
    [ "$code" = 2 ] || fail "$args: exit $code"
    [ ! -s "$WORK/out" ] || fail "$args: output on stdout"
    [ "$(head -1 "$WORK/err")" = "sorven02: $reason" ] || fail "$args: $(head -1 "$WORK/err")"
    grep -q '^usage: sorven02 \[options\]' "$WORK/err" || fail "$args: no usage on stderr"
done <<'CASES'
--bogus|unknown option '--bogus'
--windowed --mode 800|--mode: '800' is not a size such as 800x600
--aspect 5:4|--aspect: '5:4' is not one of 4:3, 16:10, 16:9
--mode|--mode needs a value (WxH)
--mode=+640x+360|--mode: '+640x+360' is not a size such as 800x600
--mode=0640x360|--mode: '0640x360' is not a size such as 800x600
--mode=640x360x|--mode: '640x360x' is not a size such as 800x600
--no-sound=1|--no-sound takes no value
-x|unknown option '-x'
CASES
echo "usage: --help, --version, exit 2 on mistakes"
