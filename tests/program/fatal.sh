# Without datafile.dat the first archive asset is fatal: the exact message, a box that
# waits for the viewer, then a non-zero exit.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
start_show "$dir"
# The error box carries the show's caption too; it is the one that appears while the
# show window is gone or behind it. Dismiss whatever "SORVEN 02" box shows up.
for _ in $(seq 1 600); do
    kill -0 "$SHOW_PID" 2>/dev/null || break
    if grep -q "error opening datafile.dat" "$dir/show.err" 2>/dev/null; then
        for id in $(xdotool search --onlyvisible --name "^SORVEN 02\$" 2>/dev/null); do
            xdotool key --window "$id" Return 2>/dev/null
        done
    fi
    sleep 0.2
done
code=$(wait_show 30)
cat "$dir/show.err" >&2
grep -q "SORVEN 02: error: error opening datafile.dat" "$dir/show.err" || fail "message missing"
[ "$code" != 0 ] && [ "$code" != timeout ] || fail "exit code $code after a fatal error"
echo "fatal: exit $code"
