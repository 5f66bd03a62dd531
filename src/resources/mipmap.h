// The engine's own mip-map filter: a separable 16-tap windowed sinc in linear light.
#pragma once

extern float mipKernel[16];

// Uploads level 0 and every smaller level down to 1 x 1 to the texture bound to the
// active unit.
// The pixel buffer (RGBA bytes) is overwritten.
void brixBuildMipmaps(int width, int height, unsigned char* pixels);
// out[i] = in[i * stride] / 255, squared when square is non-zero.
void brixBytesToLinear(float* out, const unsigned char* in, int stride, int count, int square);
