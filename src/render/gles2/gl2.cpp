/*
 * Defines a null function pointer for each listed GL entry point, then fills every one through the
 * platform's lookup by its GL name.
 */
#include "render/gles2/gl2.h"

#include "platform/platform.h"

#define BRIX_GL2_DEFINE(type, name) type brix_##name = nullptr;
BRIX_GL2_ENTRY_POINTS(BRIX_GL2_DEFINE)
#undef BRIX_GL2_DEFINE

int gl2FetchEntryPoints() {
    int all = 1;
// A missing entry point leaves its pointer null and clears the result, but the remaining ones are
// still fetched.
#define BRIX_GL2_FETCH(type, name)                                                                 \
    brix_##name = (type)sysGLGetProcAddress(#name);                                                \
    if (!brix_##name) all = 0;
    BRIX_GL2_ENTRY_POINTS(BRIX_GL2_FETCH)
#undef BRIX_GL2_FETCH
    return all;
}
