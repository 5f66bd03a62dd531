// A hidden GL context for tests (SDL's offscreen driver on Mesa's llvmpipe), set up the
// way the show sets up its own window: the screen globals, the entry points, the
// power-of-two screen texture sizes.
#pragma once

#include <string>
#include <vector>

// Opens (once per process) a width x height context and makes it current. Returns false
// when no GL context can be had.
bool testOpenGL(int width = 640, int height = 480);
// Asks for the backend these tests draw with unless they switch: the fixed one, which leaves
// the GL state as the render layer sets it, where neither the command line nor
// BRIX_RENDERER names another. A test that switched calls it, then brixResetRenderState().
void testRequestDefaultRenderer();
// Sets the display settings the way the dialog would (aspect 4:3 -> factor 0.75).
void testSetAspect(float aspectRatio);
// RGBA bytes of a framebuffer area, rows bottom first, as glReadPixels returns them.
std::vector<unsigned char> testReadPixels(int x, int y, int width, int height);
// Writes RGBA rows (bottom first) as a PNG, top row first, for looking at results; a bare
// file name lands in build/test-output/.
void testWritePng(const std::string& path, const unsigned char* rgba, int width, int height);
