#!/bin/sh
# Writes a black, uncompressed 24-bit BMP of 320 x 160 pixels to $1: the setup dialog's
# picture resource.
set -e
{
    # "BM", file size 54 + 153600, reserved, pixel offset 54
    printf 'BM\066\130\002\000\000\000\000\000\066\000\000\000'
    # header size 40, width 320, height 160, 1 plane, 24 bits, no compression
    printf '\050\000\000\000\100\001\000\000\240\000\000\000\001\000\030\000\000\000\000\000'
    # image size 153600, resolutions, colours used, important colours
    printf '\000\130\002\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000'
    head -c 153600 /dev/zero
} >"$1.part"
mv "$1.part" "$1"
