# `cpack -G DEB` from the build directory: a Debian package that installs the program, its
# data, the desktop entry and the icon, the AppStream metadata, the manual page, the
# licence and the changelog under /usr and depends on the libraries it links; it
# recommends the recorder's, which are loaded only when recording. It passes review:
# lintian without errors or warnings, the metadata and the desktop entry validate, and
# the manual page formats without warnings and lists every option of --help.
. "$(dirname "$0")/program_lib.sh"
(cd "$BUILD" && "$CPACK" -G DEB -B "$WORK/package") >"$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK"/package/sorven02_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb: $(cat "$WORK/cpack.log")"
dpkg-deb --contents "$deb" | awk '{print $NF}' | grep -v '/$' | sort >"$WORK/files"
printf '%s\n' ./usr/bin/sorven02 ./usr/share/applications/sorven02.desktop \
    ./usr/share/doc/sorven02/changelog.gz ./usr/share/doc/sorven02/copyright \
    ./usr/share/icons/hicolor/256x256/apps/sorven02.png ./usr/share/man/man1/sorven02.1.gz \
    ./usr/share/metainfo/sorven02.metainfo.xml ./usr/share/sorven02/datafile.dat \
    >"$WORK/expected"
diff "$WORK/expected" "$WORK/files" || fail "package contents"
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libsdl2 libgtk-3 libvorbisfile libjpeg; do
    echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
# The recorder's libraries are loaded only when recording: recommended, not required.
recommends=$(dpkg-deb --field "$deb" Recommends)
for lib in libavformat libavcodec libswscale libavutil; do
    echo "$depends" | grep -q "$lib" && fail "Depends names $lib: $depends"
    echo "$recommends" | grep -q "$lib[0-9]" || fail "Recommends lacks $lib: $recommends"
done

# Review. lintian's own profile, as a Debian upload would meet it.
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$WORK/lintian" 2>&1 ||
    fail "lintian: $(cat "$WORK/lintian")"
mkdir "$WORK/root"
dpkg-deb -x "$deb" "$WORK/root"
appstreamcli validate --no-net "$WORK/root/usr/share/metainfo/sorven02.metainfo.xml" \
    >"$WORK/appstream" 2>&1 || fail "appstream: $(cat "$WORK/appstream")"
desktop-file-validate "$WORK/root/usr/share/applications/sorven02.desktop" ||
    fail "desktop entry"
man=$WORK/root/usr/share/man/man1/sorven02.1.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" >"$WORK/man.txt" 2>"$WORK/man.err"
[ ! -s "$WORK/man.err" ] || fail "man: $(cat "$WORK/man.err")"
"$WORK/root/usr/bin/sorven02" --help >"$WORK/help" || fail "the packaged show has no --help"
for opt in $(grep -o -- '--[a-z-]*' "$WORK/help" | sort -u); do
    grep -qF -- "$opt" "$WORK/man.txt" || fail "the manual page lacks $opt"
done
grep -q '^KEYS' "$WORK/man.txt" || fail "the manual page lists no keys"
echo "package: $(basename "$deb"), lintian, appstream, desktop entry and manual page clean"
