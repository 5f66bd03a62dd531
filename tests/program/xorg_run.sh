# Runs a command on an X server of its own where display modes really switch: Xorg with
# Debian's dummy video driver, a 1024 x 768 desktop and a few smaller modes (640 x 480 among
# them). Xvfb has one mode only. Exits 77 (skipped) with the reason when Xorg cannot run.
#   xorg_run.sh COMMAND [ARGS...]
set -u
skip() {
    echo "SKIP: $*"
    exit 77
}
command -v Xorg >/dev/null || skip "no Xorg (package xserver-xorg-core)"
command -v xrandr >/dev/null || skip "no xrandr (package x11-xserver-utils)"
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    skip "no dummy video driver (package xserver-xorg-video-dummy)"
[ "$(id -u)" = 0 ] || skip "Xorg needs root here (no console to start it from)"

DIR=$(mktemp -d)
XORG_PID=
cleanup() {
    if [ -n "$XORG_PID" ]; then
        kill "$XORG_PID" 2>/dev/null
        wait "$XORG_PID" 2>/dev/null
    fi
    rm -rf "$DIR"
}
trap cleanup EXIT
mkdir "$DIR/conf.d"
cat >"$DIR/xorg.conf" <<'CONF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 16384
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-100.0
    VertRefresh 5.0-200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
    Modeline "640x480" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600" "640x480"
    EndSubSection
EndSection
CONF

# -displayfd: the server picks a free display and writes its number when it is ready.
Xorg -config "$DIR/xorg.conf" -configdir "$DIR/conf.d" -noreset -nolisten tcp -novtswitch \
    -sharevts -logfile "$DIR/xorg.log" -displayfd 3 3>"$DIR/display" >"$DIR/xorg.out" 2>&1 &
XORG_PID=$!
for _ in $(seq 1 200); do
    [ -s "$DIR/display" ] && break
    kill -0 "$XORG_PID" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$DIR/display" ]; then
    reason=$(grep -h "(EE)" "$DIR/xorg.log" "$DIR/xorg.out" 2>/dev/null | grep -v "^(EE) *$" |
        head -3 | tr '\n' ' ')
    skip "Xorg does not start here: ${reason:-no display within 20 s}"
fi
export DISPLAY=:$(tr -dc 0-9 <"$DIR/display")
xrandr >/dev/null 2>&1 || skip "Xorg started but answers no XRandR request"
# The command adopts the orphans of its processes (a subreaper; bash reaps whatever child
# ends), so that a display guardian left by a killed show is seen to end, not as a zombie
# of a parent that never reaps.
python3 -c 'import ctypes, os, sys
ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
