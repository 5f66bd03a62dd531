// GL extension queries and the multitexture entry points, fetched from the current
// context through the platform layer.
#pragma once

// Whether name is a whole entry of the GL extension string.
int brixHasExtension(const char* name);
// The same test against a given extension string.
int brixExtensionListHas(const char* list, const char* name);
// Fetches glMultiTexCoord2fARB, glActiveTextureARB and glClientActiveTextureARB from the
// current context. 1 when all three exist.
int brixFetchMultitextureEntryPoints();
// Fetches the framebuffer-object entry points of the current context, from the ARB
// extension or else the EXT one. 1 when one of them is listed and all four calls exist;
// otherwise the pointers are null.
int brixFetchFramebufferEntryPoints();

// A hidden width x height GL context made current, the display settings the show derives
// from it (aspect, screen texture sizes) and the multitexture entry points: the show's
// set-up without a display, for tools, benchmarks and tests. samples > 0 asks for a
// multisample framebuffer (the dialog's default is 4) and sets fsaaEnabled. 0 on failure.
int brixOpenHeadless(int width, int height, float aspectRatio, int samples = 0);
