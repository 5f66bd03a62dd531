// GL extension checks and the multitexture entry points.
#pragma once

extern int dot3Supported;
extern int cubeMapSupported;

// Whether name is a whole entry of the GL extension string.
int brixHasExtension(const char* name);
// The same test against a given extension string.
int brixExtensionListHas(const char* list, const char* name);
// Fetches glMultiTexCoord2fARB, glActiveTextureARB and glClientActiveTextureARB from the
// current context. 1 when all three exist.
int brixFetchMultitextureEntryPoints();
// Checks the required extensions, fetches the entry points and, with FSAA chosen,
// replaces the window by the multisample one.
void brixCheckExtensions();
