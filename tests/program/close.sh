# Closing the show window (a window manager's close request) ends the show with exit
# code 0. On the way: where the kernel hands out huge pages only on request, the show has
# restarted itself to ask for them, a viewer's own glibc tunables notwithstanding.
. "$(dirname "$0")/../dialog/program_lib.sh"
start_show GLIBC_TUNABLES=glibc.malloc.arena_max=4
wait_dialog
keys space Tab Tab space Tab Tab Tab space
keys Return
win=$(expect_show_window '^SORVEN 02$')
wait_frames || fail "no frames of the show"
huge=$(sed -n 's/^AnonHugePages: *\([0-9]*\) kB/\1/p' "/proc/$(cat "$WORK/show.pid")/smaps_rollup")
if grep -q '\[madvise\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null; then
    [ "${huge:-0}" -gt 0 ] || fail "the show runs without huge pages (AnonHugePages ${huge:-?} kB)"
fi
"$XCLOSE" "$win"
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "exit code $code after closing the window"
echo "close: exit 0"
