#!/bin/sh
# The manual page sorven02(1), made from the program's own --help, so that the options
# and keys have one source: the tables in src/app/options.cpp (and the recorder's).
# usage: manpage.sh SORVEN02 VERSION OUT.1
set -eu
show=$1
version=$2
out=$3
help=$("$show" --help)

# Roff: a leading dot or quote would be a request, a backslash an escape, "-" a hyphen.
roff() {
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

{
    cat <<EOF
.TH SORVEN02 1 "" "SORVEN 02 $version" "User Commands"
.SH NAME
sorven02 \\- a real\\-time audiovisual show
.SH SYNOPSIS
EOF
    # The synopsis lines of the usage, without their explanations.
    echo "$help" | sed -n -e 's/^usage: //p' -e 's/^       \(sorven02 .*\]\).*/\1/p' |
        sed 's/  .*//' | roff | sed -e 's/^/.B /' -e 'a\
.br'
    cat <<EOF
.SH DESCRIPTION
A setup dialog, a loading bar, then 3D and 2D effects driven by the position and the
spectrum of the music, for the two and a half minutes of the music, until it ends or
Escape is pressed.
The picture is composed at 16:9 and letterboxed into the shape of the monitor.
.PP
Without options the setup dialog asks for the display mode, the aspect of the monitor,
full screen or a window, looping and multisample antialiasing; options set its choices
beforehand, and with \\fB\\-\\-no\\-dialog\\fR they are used directly.
Of two contradicting options the last wins.
.PP
The show contains fast\\-moving pictures and changes of brightness that follow the music.
.SH OPTIONS
EOF
    # One ".TP" entry per option or key line, the option in bold and its argument in
    # italics; a line without leading blanks heads a group.
    echo "$help" | roff | awk '
        /^recording/ { print ".SS Recording"; next }
        /^keys during the show/ { print ".SH KEYS"; keys = 1; next }
        /^  [^ ]/ {
            line = substr($0, 3)
            gap = match(line, /  +/)
            left = gap ? substr(line, 1, gap - 1) : line
            right = gap ? substr(line, gap + RLENGTH) : ""
            print ".TP"
            if (keys) {
                print "\\fB" left "\\fR"
            } else {
                n = split(left, w, " ")
                out = ""
                for (i = 1; i <= n; i++) {
                    if (substr(w[i], 1, 2) == "\\-") w[i] = "\\fB" w[i] "\\fR"
                    else w[i] = "\\fI" w[i] "\\fR"
                    out = out (i > 1 ? " " : "") w[i]
                }
                print out
            }
            print right
        }'
    cat <<EOF
.SH FILES
.TP
.I datafile.dat
The pictures and the music of the show.
It is looked for beside the executable, then in
.I share/sorven02/
of its installation, then in the working directory.
.SH EXIT STATUS
0 when the show ended (with the music or by Escape), 1 after an error (shown in a box
and on standard error), 2 for an unknown option or a bad value.
.SH ENVIRONMENT
.TP
.B SDL_AUDIODRIVER
SDL's audio driver; \\fBdummy\\fR plays without a sound device.
.TP
.B SDL_VIDEODRIVER
SDL's video driver.
EOF
} >"$out"
