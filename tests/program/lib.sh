# Helpers for whole-program tests. Each test script gets: the show binary, the xclose
# helper and the build directory (where datafile.dat lies).
set -u
SHOW=$1
XCLOSE=$2
BUILD=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Prints the id of the first visible window whose title is exactly $1, waiting up to
# $2 seconds.
wait_window() {
    local title=$1 limit=${2:-60} id
    for _ in $(seq 1 $((limit * 5))); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Starts the show in the background in directory $1; sets SHOW_PID.
start_show() {
    (cd "$1" && exec "$SHOW") >"$1/show.out" 2>"$1/show.err" &
    SHOW_PID=$!
}

# Waits for the show to end within $1 seconds; prints its exit code.
wait_show() {
    local limit=$1
    for _ in $(seq 1 $((limit * 10))); do
        if ! kill -0 "$SHOW_PID" 2>/dev/null; then
            wait "$SHOW_PID"
            echo $?
            return 0
        fi
        sleep 0.1
    done
    kill -9 "$SHOW_PID" 2>/dev/null
    echo timeout
}
