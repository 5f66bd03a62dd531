# Closing the dialog the way a window manager's close request does ends the program with
# code 0, no box and no show window, like "Exit".
. "$(dirname "$0")/program_lib.sh"
start_show
wait_dialog
"$XCLOSE" "$(visible '^BRIX$' | head -1)"
code=$(wait_exit 20)
[ "$code" = 0 ] || fail "exit code $code after closing the dialog"
[ ! -s "$WORK/show.err" ] || fail "output on stderr"
echo "close: code 0, nothing shown"
