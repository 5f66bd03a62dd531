// A GL context on a window that is never shown: what sysOpenHeadless means on a backend
// whose contexts need a window.
#pragma once

// Creates the window (32-bit colour, 16-bit depth, `samples` samples or none) under the
// program's caption, and makes a context on it current. Returns 0 on failure.
int sysOpenHiddenWindowContext(int width, int height, int samples);
