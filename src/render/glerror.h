// The GL error check run after every frame.
#pragma once

// Reads glGetError once; any error is fatal with its name.
void brixCheckGLError();
// The name shown for a GL error value.
const char* brixGLErrorName(unsigned error);
