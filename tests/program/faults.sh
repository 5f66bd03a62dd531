# One case of the fault matrix: the real show under Xvfb given a damaged or missing
# input, a hostile environment or a request to stop at an awkward moment. For every case:
# the exit code, the message on stderr, no crash (no death by a signal) and no hang, and
# no file written or changed in the working directory.
#   faults.sh SHOW BUILD SHOT_ROWS CASE
# $HIDE_GL names the extension filter library, $OGG_CHAIN the chained-Ogg writer.
. "$(dirname "$0")/program_lib.sh"
CASE=$4
SOURCE_BUILD=$BUILD
[ -s "$SOURCE_BUILD/datafile.dat" ] || skip "content missing"

# The show runs in a directory of its own holding a copy of the archive.
RUN=$WORK/run
mkdir -p "$RUN"
cp "$SOURCE_BUILD/datafile.dat" "$RUN/datafile.dat"
BUILD=$RUN
# The program beside that copy and started there: it looks for its archive beside itself
# first, so the build's own datafile.dat must not be within its reach.
cp "$SHOW" "$RUN/sorven02"
SHOW=$RUN/sorven02
SHOW_DIR=$RUN

# "offset size" of an archive member, from the directory compiled into the show (in the
# build that made the content, which for a build configured with BRIX_CONTENT_FROM is
# another one).
DIRECTORY=$SOURCE_BUILD/generated/datafile_directory.cpp
if [ ! -f "$DIRECTORY" ]; then
    from=$(sed -n 's/^BRIX_CONTENT_FROM:PATH=//p' "$SOURCE_BUILD/CMakeCache.txt" 2>/dev/null)
    [ -n "$from" ] && DIRECTORY=$from/generated/datafile_directory.cpp
fi
member() {
    grep -F "{\"$1\"," "$DIRECTORY" |
        sed -E 's/.*, ([0-9]+)u, ([0-9]+)u.*/\1 \2/'
}

# Overwrites N bytes at OFFSET of the archive with their complement.
garble() {
    python3 - "$RUN/datafile.dat" "$1" "$2" <<'EOF'
import sys
path, offset, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "r+b") as f:
    f.seek(offset)
    data = f.read(count)
    f.seek(offset)
    f.write(bytes(b ^ 0xFF for b in data))
EOF
}

# A warning box waits for the viewer: once its text is on stderr, press its button.
dismiss_warning() {
    for _ in $(seq 1 300); do
        grep -q "^SORVEN 02: warning:" "$WORK/show.err" && break
        sleep 0.1
    done
    sleep 0.5
    dismiss_boxes
}

# (A datafile.dat that is no regular file is not read: a FIFO would block.)
snapshot() {
    (cd "$RUN" && find . -printf '%p %s %m\n' | sort && if [ -f datafile.dat ]; then md5sum datafile.dat; fi)
}

# A display number that no X server serves.
dead_display() {
    local n=77
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    echo ":$n"
}

# The setup dialog's choices: the first mode, windowed, without FSAA; or the defaults
# (full screen with FSAA).
run_windowed() {
    wait_dialog
    keys space Tab Tab space Tab Tab Tab space Return
}
run_defaults() {
    wait_dialog
    keys space Return
}

# Waits for the end, pressing Return on every message box on the way; then checks the exit
# code and that stderr holds the pattern.
expect_end() {
    local want=$1 pattern=$2 limit=${3:-180} code=timeout
    for _ in $(seq 1 $((limit * 5))); do
        if [ -e "$WORK/show.code" ]; then
            code=$(cat "$WORK/show.code")
            break
        fi
        grep -q "^SORVEN 02: \(error\|warning\):" "$WORK/show.err" && dismiss_boxes
        sleep 0.2
    done
    [ "$code" != timeout ] || fail "no end within $limit s (hang)"
    [ "$code" -lt 128 ] || fail "died by signal $((code - 128))"
    [ "$code" = "$want" ] || fail "exit code $code, expected $want"
    [ -z "$pattern" ] || grep -q -- "$pattern" "$WORK/show.err" || fail "stderr lacks: $pattern"
}

# The show's window, as soon as it is there.
show_window() { wait_window '^SORVEN 02 ?$' 120 || fail "no show window"; }

# The full-screen cases run on Xorg's dummy driver (xorg_run.sh), whose desktop is
# 1024 x 768; the show switches it to 640 x 480.
DESKTOP=1024x768
current_mode() { xrandr --current | awk '/\*/ {print $1; exit}'; }
screen_size() { xrandr --current | sed -n 's/.*current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }

# Starts the show in full screen at 640 x 480 with FSAA (two windows, one switch) and
# extra environment settings "$@"; waits for the switch and the multisample window, and
# notes the display guardian, the show's one child.
GUARDIAN=
start_full_screen() {
    [ "$(current_mode)" = $DESKTOP ] || fail "desktop mode $(current_mode), expected $DESKTOP"
    SHOW_ARGS=(--no-dialog --fullscreen --mode 640x480)
    start_case "$@"
    wait_window '^SORVEN 02 $' 60 >/dev/null || fail "no multisample window"
    [ "$(current_mode)" = 640x480 ] || fail "mode $(current_mode) in full screen, expected 640x480"
    GUARDIAN=$(pgrep -P "$(cat "$WORK/show.pid")")
    [ -n "$GUARDIAN" ] || fail "no display guardian"
    [ "$(cat "/proc/$GUARDIAN/comm")" = sorven02-guard ] || fail "the show's child is not the guardian"
}

# After the end: the desktop's mode back within a few seconds, and the guardian gone
# (xorg_run.sh makes this script adopt and reap it when the show dies first). $1: whether
# the guardian must have restored the mode ("guardian") or the show itself ("show").
expect_restored() {
    for _ in $(seq 1 50); do
        [ "$(current_mode)" = $DESKTOP ] && [ "$(screen_size)" = $DESKTOP ] && break
        sleep 0.1
    done
    [ "$(current_mode)" = $DESKTOP ] || fail "mode $(current_mode) after the end, expected $DESKTOP"
    [ "$(screen_size)" = $DESKTOP ] || fail "screen $(screen_size) after the end, expected $DESKTOP"
    for _ in $(seq 1 50); do
        [ -e "/proc/$GUARDIAN" ] || break
        sleep 0.1
    done
    [ ! -e "/proc/$GUARDIAN" ] || fail "the display guardian outlived the show"
    if [ "$1" = guardian ]; then
        grep -qx "SORVEN 02: display mode restored after an abnormal end" "$WORK/show.err" ||
            fail "the guardian did not restore the mode"
    else
        ! grep -q "restored after an abnormal end" "$WORK/show.err" ||
            fail "the guardian restored the mode after a clean end"
    fi
}

before=
start_case() {
    before=$(snapshot)
    start_show "$@"
}

case $CASE in
missing)
    rm "$RUN/datafile.dat"
    start_case
    run_windowed
    expect_end 1 "error opening datafile.dat"
    ;;
truncated_*)
    read -r ogg_offset ogg_size < <(member data/piisi.ogg)
    read -r crack_offset crack_size < <(member data/crack.jpg)
    size=$(stat -c %s "$RUN/datafile.dat")
    case $CASE in
    truncated_empty) at=0 ;;
    truncated_jpeg) at=$((crack_offset + crack_size / 2)) ;;
    truncated_ogg) at=$((ogg_offset + ogg_size / 2)) ;;
    truncated_last_byte) at=$((size - 1)) ;;
    esac
    truncate -s "$at" "$RUN/datafile.dat"
    start_case
    run_windowed
    expect_end 1 "(datafile.dat is truncated)"
    ;;
corrupt_jpeg)
    read -r offset size < <(member data/crack.jpg)
    garble $((offset + size / 2)) 64
    start_case
    run_windowed
    expect_end 1 "error decoding data/crack.jpg: "
    ;;
corrupt_ogg_header)
    read -r offset size < <(member data/piisi.ogg)
    garble $((offset + 30)) 200
    start_case
    run_windowed
    expect_end 1 "data/piisi.ogg"
    ;;
damaged_ogg)
    # A few seconds into the music: the show ends there, as at the music's end.
    read -r offset size < <(member data/piisi.ogg)
    garble $((offset + size / 40)) 2000
    start_case
    run_windowed
    expect_end 0 "data/piisi.ogg: damaged data at " 240
    ;;
chained_ogg)
    # Two short links, stereo at 44100 Hz then mono at 22050 Hz, in place of the music.
    read -r offset size < <(member data/piisi.ogg)
    "$OGG_CHAIN" "$WORK/chain.ogg" || fail "cannot write the chained stream"
    [ "$(stat -c %s "$WORK/chain.ogg")" -lt "$size" ] || fail "chained stream too long"
    python3 - "$RUN/datafile.dat" "$offset" "$size" "$WORK/chain.ogg" <<'EOF'
import sys
path, offset, size, chain = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
data = open(chain, "rb").read()
with open(path, "r+b") as f:
    f.seek(offset)
    f.write(data + bytes(size - len(data)))
EOF
    start_case
    run_windowed
    win=$(show_window)
    expect_end 0 "" 240
    ! grep -q "error\|damaged" "$WORK/show.err" || fail "a message for a playable stream"
    ;;
no_audio)
    # Said at once, before the window and the loading, with how to watch anyway.
    start_case SDL_AUDIODRIVER=no-such-driver
    run_windowed
    expect_end 1 "Error initializing output device." 30
    grep -qx "To watch without sound, start sorven02 with --no-sound." "$WORK/show.err" ||
        fail "no word of --no-sound"
    ;;
no_sound)
    # The same machine with --no-sound: the show plays, on a silent device.
    SHOW_ARGS=(--no-sound)
    start_case SDL_AUDIODRIVER=no-such-driver
    run_windowed
    win=$(show_window)
    wait_frames || fail "no frames"
    xdotool key --window "$win" Escape
    expect_end 0 "" 30
    [ ! -s "$WORK/show.err" ] || fail "messages from a show without sound"
    ;;
datafile_fifo | datafile_directory)
    # Refused at once, saying what it is: a FIFO would block the start for good, and a
    # directory reads as an empty file.
    rm "$RUN/datafile.dat"
    if [ "$CASE" = datafile_fifo ]; then
        mkfifo "$RUN/datafile.dat"
        kind="a FIFO (named pipe)"
    else
        mkdir "$RUN/datafile.dat"
        kind="a directory"
    fi
    start_case
    run_windowed
    expect_end 1 "^$RUN/datafile.dat ($kind)$" 60
    ;;
size_limit)
    # A driver whose limits are below the window asked for: refused at once, naming the
    # limit, before a window of that size or its textures are made. And one whose window
    # within the limits got no buffers (a software renderer short of memory): refused
    # before the loading, not at the first frame after it.
    while IFS='|' read -r limit size name; do
        SHOW_ARGS=(--no-dialog --windowed --mode "$size")
        start_case LD_PRELOAD="$HIDE_GL" "$limit"
        expect_end 1 "A window of $size .*$name" 20
    done <<'LIMITS'
BRIX_GL_MAX_TEXTURE_SIZE=4096|4100x1000|(GL_MAX_TEXTURE_SIZE
BRIX_GL_MAX_TEXTURE_SIZE=4096|1000x8192|(GL_MAX_TEXTURE_SIZE
BRIX_GL_MAX_VIEWPORT=2560|3000x600|(GL_MAX_VIEWPORT_DIMS
BRIX_GL_NO_WINDOW_BUFFER=1|640x360|got no framebuffer from this GL (reading it back gives GL_INVALID_OPERATION)
LIMITS
    ;;
dead_display)
    # No X server at the display, with the dialog and without: an error at once, never a
    # show that plays where nobody sees it (SDL would fall back to drawing into memory).
    display=$(dead_display)
    for args in "" "--no-dialog --windowed"; do
        read -r -a SHOW_ARGS <<<"$args"
        start_case DISPLAY="$display" WAYLAND_DISPLAY=
        expect_end 1 "^SORVEN 02: error: cannot open the display \"$display\"" 20
    done
    ;;
hide_*)
    extension=GL_ARB_${CASE#hide_}
    start_case LD_PRELOAD="$HIDE_GL" BRIX_HIDE_GL_EXTENSIONS="$extension"
    case $extension in
    GL_ARB_multitexture | GL_ARB_texture_env_combine)
        run_windowed
        expect_end 1 "does not support the required extension *$extension!"
        ;;
    GL_ARB_texture_env_dot3)
        run_windowed
        dismiss_warning
        wait_frames || fail "no frames"
        kill -TERM "$(cat "$WORK/show.pid")"
        expect_end 0 "does not support $extension, turning off"
        ;;
    GL_ARB_multisample)
        run_defaults
        dismiss_warning
        wait_frames || fail "no frames"
        # One warning, and the show stays in its first window: no multisample one.
        [ -n "$(visible '^SORVEN 02$')" ] && [ -z "$(visible '^SORVEN 02 $')" ] ||
            fail "not the first window alone"
        [ "$(grep -c warning "$WORK/show.err")" = 1 ] || fail "not exactly one warning"
        grep -qx "SORVEN 02: warning: Your display adapter does not support $extension, FSAA is disabled" \
            "$WORK/show.err" || fail "warning text"
        kill -TERM "$(cat "$WORK/show.pid")"
        expect_end 0 "does not support $extension, FSAA is disabled"
        ;;
    esac
    ;;
escape_loading)
    # Escape into the window while the content is being built: not lost, the show ends
    # as soon as it could start.
    start_case
    run_windowed
    win=$(show_window)
    xdotool key --window "$win" Escape
    expect_end 0 "" 120
    ;;
escape_first_window)
    # Escape typed into the first window (windowed, with FSAA): the show keeps it across
    # the multisample window that replaces the first one. The first window is held up for
    # a while, so that the key surely reaches it and not the multisample one.
    start_case LD_PRELOAD="$FAULT_INJECT" BRIX_FAULT_HOLD_FIRST_WINDOW_MS=3000
    wait_dialog
    keys space Tab Tab space Return
    xdotool search --sync --onlyvisible --name '^SORVEN 02$' >/dev/null
    [ -z "$(visible '^SORVEN 02 $')" ] || fail "the multisample window came before the key"
    # To whichever window has the keyboard: the pointer's, as no window manager runs.
    xdotool key Escape
    [ -z "$(visible '^SORVEN 02 $')" ] || fail "the multisample window came before the key"
    expect_end 0 "" 120
    ;;
fullscreen_sigkill)
    start_full_screen
    kill -KILL "$(cat "$WORK/show.pid")"
    code=$(wait_exit 10)
    [ "$code" = 137 ] || fail "exit code $code after SIGKILL"
    expect_restored guardian
    ;;
fullscreen_crash)
    # A null pointer written through at the next buffer swap: the show still dies of
    # SIGSEGV, and the mode is back.
    start_full_screen LD_PRELOAD="$FAULT_INJECT" BRIX_FAULT_CRASH_ON_FILE="$WORK/crash"
    touch "$WORK/crash"
    code=$(wait_exit 60)
    [ "$code" = 139 ] || fail "exit code $code, expected 139 (SIGSEGV)"
    expect_restored guardian
    ;;
fullscreen_lost_connection)
    # The X server drops the show's connection (xkill): Xlib ends the process.
    start_full_screen
    xkill -id "$(visible '^SORVEN 02 $' | head -1)" >/dev/null
    code=$(wait_exit 10)
    [ "$code" != timeout ] || fail "no end after the lost connection"
    [ "$code" -lt 128 ] || fail "died by signal $((code - 128)) after the lost connection"
    expect_restored guardian
    ;;
fullscreen_escape)
    # The screen's size changes as the server reports it: the mode is switched once on the
    # way in, though the first window is replaced by the multisample one, and once back.
    xev -root -event randr >"$WORK/randr.txt" 2>&1 &
    watcher=$!
    sleep 0.5
    start_full_screen
    xdotool key Escape
    expect_end 0 "" 30
    expect_restored show
    sleep 0.5
    kill "$watcher"
    wait "$watcher" 2>/dev/null
    sizes=$(awk '/RRScreenChangeNotify/ {e = 1} e && /width/ {print $2 $4; e = 0}' \
        "$WORK/randr.txt" | uniq)
    [ "$(grep -c '^640,480,$' <<<"$sizes")" = 1 ] && [ "$(tail -1 <<<"$sizes")" = 1024,768, ] ||
        fail "screen sizes $(echo $sizes), expected one switch to 640x480 and one back"
    ;;
fullscreen_fatal)
    read -r offset size < <(member data/crack.jpg)
    garble $((offset + size / 2)) 64
    start_full_screen
    expect_end 1 "error decoding data/crack.jpg: "
    expect_restored show
    ;;
sigterm_show | sigint_show | sighup_show)
    signal=${CASE%_show}
    start_case
    run_windowed
    wait_frames || fail "no frames"
    kill -"${signal#sig}" "$(cat "$WORK/show.pid")"
    expect_end 0 "" 30
    ;;
sigterm_loading)
    start_case
    run_windowed
    show_window >/dev/null
    kill -TERM "$(cat "$WORK/show.pid")"
    expect_end 0 "" 120
    ;;
unwritable_dir)
    # As a user who may not write the working directory (root may write anywhere).
    [ "$(id -u)" = 0 ] || skip "needs root to run the show as another user"
    chmod 755 "$WORK"
    chmod 555 "$RUN"
    # The display's key, readable by that user.
    [ -r "${XAUTHORITY:-}" ] || skip "no X authority file to hand on"
    cp "$XAUTHORITY" "$WORK/xauth"
    chmod 644 "$WORK/xauth"
    printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent XAUTHORITY="%s" "%s"\n' \
        "$WORK/xauth" "$SHOW" >"$WORK/as_nobody"
    chmod 755 "$WORK/as_nobody"
    SHOW=$WORK/as_nobody
    start_case
    run_windowed
    win=$(show_window)
    wait_frames || fail "no frames"
    xdotool key --window "$win" Escape
    expect_end 0 "" 30
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
[ "$(snapshot)" = "$before" ] || fail "the working directory changed"
[ -z "$(visible '^SORVEN 02 ?$')" ] || fail "a show window outlived the show"
echo "$CASE: exit $(cat "$WORK/show.code"), $(grep -c . "$WORK/show.err") lines on stderr"
