// GL extension checks and the multitexture entry points.
#pragma once

extern int dot3Supported;
extern int cubeMapSupported;

// Checks the required extensions, fetches the entry points and, with FSAA chosen,
// replaces the window by the multisample one.
void brixCheckExtensions();
