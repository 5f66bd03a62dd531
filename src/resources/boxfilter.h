// The plain mip chain of the JPEG textures: each level the rounded average of 2 x 2
// texels of the one above (pairs once a side is 1), byte for byte what GLU's
// gluBuild2DMipmaps makes for RGBA bytes, without its copies and allocations per call.
#pragma once

// Uploads level 0 and every smaller level down to 1 x 1 to the bound GL_TEXTURE_2D with
// internal format GL_RGBA8. The smaller levels are made in scratch memory; the pixels
// are left as they are.
void brixBuildBoxMipmaps(int width, int height, const unsigned char* pixels);
