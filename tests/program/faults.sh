# One case of the fault matrix: the real show under Xvfb given a damaged or missing
# input, a hostile environment or a request to stop at an awkward moment. For every case:
# the exit code, the message on stderr, no crash (no death by a signal) and no hang, and
# no file written or changed in the working directory.
#   faults.sh SHOW BUILD SHOT_ROWS CASE
# $HIDE_GL names the extension filter library, $OGG_CHAIN the chained-Ogg writer.
. "$(dirname "$0")/../dialog/program_lib.sh"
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

# "offset size" of an archive member, from the directory compiled into the show.
member() {
    grep -F "{\"$1\"," "$SOURCE_BUILD/generated/datafile_directory.cpp" |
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

snapshot() { (cd "$RUN" && find . -printf '%p %s %m\n' | sort && md5sum datafile.dat); }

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
    start_case SDL_AUDIODRIVER=no-such-driver
    run_windowed
    expect_end 1 "Error initializing output device."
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
    # Escape into the first show window there is, with FSAA: the first window, unless
    # the multisample window has replaced it already (Xvfb's GL makes that quick).
    start_case
    run_defaults
    win=$(show_window)
    xdotool key --window "$win" Escape
    expect_end 0 "" 120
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
