# `cpack -G DEB` from the build directory: a Debian package that installs the program, its
# data, the desktop entry and the icon under /usr and depends on the libraries it links;
# it recommends the recorder's, which are loaded only when recording.
. "$(dirname "$0")/../dialog/program_lib.sh"
(cd "$BUILD" && "$CPACK" -G DEB -B "$WORK/package") >"$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK"/package/sorven02_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb: $(cat "$WORK/cpack.log")"
dpkg-deb --contents "$deb" | awk '{print $NF}' | grep -v '/$' | sort >"$WORK/files"
printf '%s\n' ./usr/bin/sorven02 ./usr/share/applications/sorven02.desktop \
    ./usr/share/icons/hicolor/256x256/apps/sorven02.png ./usr/share/sorven02/datafile.dat \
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
echo "package: $(basename "$deb")"
