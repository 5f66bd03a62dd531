# `cmake --install` into a temporary prefix: the program, its data, the desktop entry and
# its icon, the AppStream metadata, the manual page, the licence and the changelog land
# under it, and the installed show runs from any folder (here the prefix's
# parent), finding its data in <prefix>/share/sorven02.
. "$(dirname "$0")/program_lib.sh"
PREFIX=$WORK/prefix
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
    fail "install failed: $(cat "$WORK/install.log")"
files=(bin/sorven02 share/sorven02/datafile.dat share/applications/sorven02.desktop
    share/icons/hicolor/256x256/apps/sorven02.png share/metainfo/sorven02.metainfo.xml
    share/man/man1/sorven02.1.gz share/doc/sorven02/copyright share/doc/sorven02/changelog.gz)
for f in "${files[@]}"; do
    [ -s "$PREFIX/$f" ] || fail "$f not installed"
done
cmp -s "$BUILD/datafile.dat" "$PREFIX/share/sorven02/datafile.dat" || fail "datafile.dat differs"
[ "$(find "$PREFIX" -type f | wc -l)" = ${#files[@]} ] ||
    fail "unexpected files: $(find "$PREFIX" -type f)"
grep -qx "Exec=sorven02" "$PREFIX/share/applications/sorven02.desktop" || fail "Exec line"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$PREFIX/share/applications/sorven02.desktop" || fail "desktop entry"
fi
file "$PREFIX/share/icons/hicolor/256x256/apps/sorven02.png" | grep -q "PNG image data, 256 x 256" ||
    fail "icon is not a 256 x 256 PNG"

SHOW=$PREFIX/bin/sorven02
SHOW_DIR=$WORK
SHOW_ARGS=(--no-dialog --windowed --mode 800x600 --no-fsaa)
start_show
win=$(wait_window '^SORVEN 02$' 60) || fail "no show window"
wait_frames || fail "no frames from the installed show"
escape_ends_show "$win"
echo "install: ${#files[@]} files under the prefix, the installed show runs, exit 0"
