# "Exit" ends the program with code 0, no box and no show window; Escape is ignored.
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
import -window root "$SHOTS/dialog.png"
keys Escape
sleep 0.5
running || fail "Escape ended the program"
[ -n "$(visible '^BRIX$')" ] || fail "Escape closed the dialog"
keys Tab Tab Tab Tab # the modes, the aspects, "Fullscr", "Loop", then "Exit"
import -window root "$SHOTS/dialog-exit.png"
keys space
code=$(wait_exit 20)
[ "$code" = 0 ] || fail "exit code $code after Exit"
[ ! -s "$WORK/show.err" ] || fail "output on stderr"
echo "exit: code 0, nothing shown"
