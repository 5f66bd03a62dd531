// The GL error check run after every frame.
#pragma once

// Reads glGetError once; any error is fatal with its name.
void brixCheckGLError();
// Reads glGetError once: 0 when there was no error, else its value (for brixGLErrorName),
// for callers that report it their own way.
unsigned brixTakeGLError();
// The name shown for a GL error value.
const char* brixGLErrorName(unsigned error);
