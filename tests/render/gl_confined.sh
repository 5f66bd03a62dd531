#!/bin/sh
# Fails when GL is used outside src/render (and src/platform, which creates the contexts):
# a GL or GLU call, a GL type or constant, or a GL header included, in the engine and the
# show and in the benchmarks and tools that drive them, which go through the render
# layer's calls as the show does. Comments and string literals are left out, so a message
# may still name an extension.
# Usage: gl_confined.sh SOURCE_DIR
root="${1:?usage: gl_confined.sh SOURCE_DIR}"
src="$root/src"
for dir in "$src" "$root/bench" "$root/tools"; do
    [ -d "$dir" ] || { echo "gl_confined: no folder $dir" >&2; exit 2; }
done
found=$(find "$src" "$root/bench" "$root/tools" -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.inc' \) \
    ! -path "$src/render/*" ! -path "$src/platform/*" | sort | while read -r file; do
    # Block comments, line comments and string literals out; line numbers kept.
    sed -e 's@"\([^"\\]\|\\.\)*"@""@g' "$file" | awk '
        { line = $0; out = "" }
        incomment { end = index(line, "*/"); if (!end) { print ""; next }
                    line = substr(line, end + 2); incomment = 0 }
        { while ((start = index(line, "/*")) > 0) {
              out = out substr(line, 1, start - 1); rest = substr(line, start + 2)
              end = index(rest, "*/")
              if (!end) { incomment = 1; line = ""; break }
              line = substr(rest, end + 2) }
          out = out line; sub(/\/\/.*/, "", out); print out }' |
        grep -nE '(^|[^A-Za-z0-9_])(glu?[A-Z][A-Za-z0-9]*[[:space:]]*\(|GLU?_[A-Z0-9_]+|GL(enum|uint|int|float|double|boolean|bitfield|sizei|void|ubyte|short|ushort|byte|clampf|clampd)([^A-Za-z0-9_]|$))' |
        sed "s@^@${file#$root/}:@"
    # Headers, from the file as it is (the include's name is a string).
    grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((GL|GLES[0-9]*|EGL|OpenGL)/|render/gl\.h|render/glstate\.h)' "$file" |
        sed "s@^@${file#$root/}:@"
done)
# The render layer's public headers carry no GL either: only gl.h and glstate.h include it.
found="$found
$(find "$src/render" -maxdepth 1 -name '*.h' ! -name gl.h ! -name glstate.h | sort |
    while read -r file; do
        grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((GL|GLES[0-9]*|EGL|OpenGL)/|render/gl\.h|render/glstate\.h)' "$file" |
            sed "s@^@${file#$root/}:@"
    done)"
found=$(printf '%s\n' "$found" | sed '/^$/d')
if [ -n "$found" ]; then
    echo "GL outside src/render and src/platform:" >&2
    printf '%s\n' "$found" >&2
    exit 1
fi
echo "gl_confined: no GL outside src/render and src/platform (src, bench, tools)"
