// The plain mip chain of the JPEG textures: each level the rounded average of 2 x 2
// texels of the one above (pairs once a side is 1), byte for byte what GLU's
// gluBuild2DMipmaps makes for RGBA bytes, without its copies and allocations per call.
#pragma once

// Uploads level 0 and every smaller level down to 1 x 1 to the texture bound to the
// active unit, with internal format BRIX_FORMAT_RGBA8. The smaller levels are made in scratch
// memory; the pixels are left as they are.
void brixBuildBoxMipmaps(int width, int height, const unsigned char* pixels);

// The same chain with level 0 given in bands of rows as they are made (a JPEG decoded a
// few rows at a time), so no whole level-0 picture is ever held: only level 1 is kept,
// in scratch memory, to make the smaller levels from. Bands hold an even number of rows
// except the last; the bound texture must stay bound until the end.
struct BoxMipmapStream {
    int width, height;     // level 0
    int rowsDone;          // level-0 rows given so far
    unsigned char* level1; // (width / 2) x (height / 2) texels, scratch memory
    void* mark;
};

// Allocates the whole chain of the bound texture (storage only) and level 1's buffer.
// For images at least 2 x 2.
void brixBeginBoxMipmaps(BoxMipmapStream* s, int width, int height);
// Uploads count rows of level 0 (width texels each, tightly packed) below those given.
void brixBoxMipmapRows(BoxMipmapStream* s, const unsigned char* rows, int count);
// Once every row is given: uploads level 1 and makes and uploads the smaller levels.
void brixEndBoxMipmaps(BoxMipmapStream* s);
