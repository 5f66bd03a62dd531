# Helpers for the whole-program tests, on Linux and under Wine: the real show under Xvfb,
# driven with the keyboard through xdotool. Every script gets the show binary, the build
# directory (where datafile.dat lies) and the shot_rows helper; screenshots are kept in
# <build>/test-output/dialog-shots. Exit 77 marks a test skipped (content not built yet).
# A script may set SHOW_DIR (the working directory, default the build directory),
# SHOW_ARGS (the command line) and SHOW_RUNNER (what starts the binary, e.g. wine) before
# start_show.
set -u
SHOW=$1
BUILD=$2
SHOT_ROWS=$3
SHOTS=$BUILD/test-output/dialog-shots
mkdir -p "$SHOTS"
WORK=$(mktemp -d)
SHOW_PID=
SHOW_DIR=$BUILD
SHOW_ARGS=()
SHOW_RUNNER=()
trap 'stop_show; rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$WORK/show.err" ]; then sed 's/^/  show stderr: /' "$WORK/show.err" >&2; fi
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit 77
}

# Starts the show in $SHOW_DIR with $SHOW_ARGS (through $SHOW_RUNNER) and extra environment settings "$@". A wrapper
# waits for it and leaves its exit code in $WORK/show.code, so that the code can be read
# from any subshell (wait only works in the shell that started a process).
start_show() {
    rm -f "$WORK/show.code" "$WORK/show.pid"
    (
        cd "$SHOW_DIR" || exit
        env "$@" "${SHOW_RUNNER[@]}" "$SHOW" "${SHOW_ARGS[@]}" >"$WORK/show.out" 2>"$WORK/show.err" &
        echo $! >"$WORK/show.pid"
        wait $!
        echo $? >"$WORK/show.code.part"
        mv "$WORK/show.code.part" "$WORK/show.code"
    ) &
    SHOW_PID=$!
}

running() { [ ! -e "$WORK/show.code" ] && kill -0 "$SHOW_PID" 2>/dev/null; }

# Ends whatever is left of the show (the test's own processes only).
stop_show() {
    if [ -n "$SHOW_PID" ]; then
        [ -s "$WORK/show.pid" ] && kill -9 "$(cat "$WORK/show.pid")" 2>/dev/null
        kill -9 "$SHOW_PID" 2>/dev/null
    fi
}

# Ids of the visible windows whose title matches the regular expression $1.
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }

# Waits up to $2 seconds for a visible window titled $1 (a regular expression); prints
# its id.
wait_window() {
    local id
    for _ in $(seq 1 $(($2 * 10))); do
        id=$(visible "$1" | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        running || return 1
        sleep 0.1
    done
    return 1
}

# Waits for the dialog and gives it a moment to take the keyboard focus.
wait_dialog() {
    wait_window '^BRIX$' 60 >/dev/null || fail "no setup dialog"
    sleep 0.5
}

# Presses keys one after the other on whichever window has the focus.
keys() {
    local k
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.2
    done
}

# Waits up to $1 seconds for the show to end; prints its exit code, or "timeout".
wait_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        if [ -e "$WORK/show.code" ]; then
            cat "$WORK/show.code"
            return 0
        fi
        kill -0 "$SHOW_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -e "$WORK/show.code" ] && cat "$WORK/show.code" || echo timeout
}

# Presses Return on every window captioned "SORVEN 02": the error and warning boxes (the
# show's own window ignores the key). The boxes are GTK windows, which take no synthetic
# key events: each gets the input focus and a real key press. xdotool's search may miss
# windows that carry their caption only as a UTF-8 name, so the window tree is read.
dismiss_boxes() {
    local id
    for id in $(xwininfo -root -tree | awk '/^ *0x[0-9a-f]+ "SORVEN 02": / {print $1}'); do
        xdotool windowfocus "$id" key Return 2>/dev/null
    done
}

# The show stops with "error opening ..." while content is missing from the build.
content_missing() { grep -q "SORVEN 02: error: error opening" "$WORK/show.err"; }

# Whether the window is the show's full-screen one: with a window manager it carries the
# full-screen state; on a bare X server (Xvfb) it is the undecorated window (Motif hints
# with no decorations) that the caller also checks covers the screen. A windowed show has
# decorations.
is_full_screen() {
    local p
    p=$(xprop -id "$1" _NET_WM_STATE _MOTIF_WM_HINTS 2>/dev/null)
    echo "$p" | grep -q _NET_WM_STATE_FULLSCREEN && return 0
    echo "$p" | grep -q '^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0,'
}

# "picture FIRST LAST white N" of the current screen, columns [$1, $2), black at most
# ${3:-8} (see shot_rows).
measure() {
    import -window root -depth 8 "$WORK/shot.ppm" 2>/dev/null || return 1
    "$SHOT_ROWS" "$WORK/shot.ppm" "$1" "$2" "${3:-8}"
}

# After Run: the show window titled $1 must appear with the dialog already gone.
expect_show_window() {
    local id
    id=$(wait_window "$1" 60) || fail "no show window titled '$1'"
    [ -z "$(xdotool search --name '^BRIX$' 2>/dev/null)" ] || fail "the dialog outlived Run"
    echo "$id"
}

# Waits for rendered frames of the show (film grain all over the picture area); returns 1
# when the show stopped for missing content instead, after dismissing its box.
wait_frames() {
    local m
    for _ in $(seq 1 300); do
        if content_missing; then
            sleep 0.5
            dismiss_boxes
            return 1
        fi
        running || fail "the show ended early"
        if m=$(measure 0 200); then
            set -- $m
            [ "$2" -ge 0 ] && [ $(($3 - $2)) -gt 400 ] && return 0
        fi
        sleep 0.5
    done
    fail "no frames within 150 s"
}

# Escape ends a running show with exit code 0.
escape_ends_show() {
    xdotool key --window "$1" Escape
    local code
    code=$(wait_exit 30)
    [ "$code" = 0 ] || fail "exit code $code after Escape"
}
