#include "render/glext.h"

#include <cstring>

#include "core/settings.h"
#include "platform/platform.h"
#include "render/gl.h"

PFNGLMULTITEXCOORD2FARBPROC brixglMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC brixglActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC brixglClientActiveTextureARB = nullptr;

int brixExtensionListHas(const char* list, const char* name) {
    // An empty name would match the gap between two blanks.
    if (!list || !name || !*list || !*name) return 0;
    size_t length = strlen(name);
    const char* p = list;
    while (*p) {
        const char* end = strchr(p, ' ');
        size_t entry = end ? (size_t)(end - p) : strlen(p);
        if (entry == length && memcmp(p, name, length) == 0) return 1;
        if (!end) break;
        p = end + 1;
    }
    return 0;
}

int brixHasExtension(const char* name) {
    return brixExtensionListHas((const char*)glGetString(GL_EXTENSIONS), name);
}

int brixFetchMultitextureEntryPoints() {
    brixglMultiTexCoord2fARB =
        (PFNGLMULTITEXCOORD2FARBPROC)sysGLGetProcAddress("glMultiTexCoord2fARB");
    brixglActiveTextureARB = (PFNGLACTIVETEXTUREARBPROC)sysGLGetProcAddress("glActiveTextureARB");
    brixglClientActiveTextureARB =
        (PFNGLCLIENTACTIVETEXTUREARBPROC)sysGLGetProcAddress("glClientActiveTextureARB");
    return brixglMultiTexCoord2fARB && brixglActiveTextureARB && brixglClientActiveTextureARB;
}

int brixOpenHeadless(int width, int height, float ratio, int samples) {
    if (!sysOpenHeadless(width, height, samples)) return 0;
    screenWidth = width;
    screenHeight = height;
    fullScreen = 0;
    fsaaEnabled = samples > 0 ? 1 : 0;
    brixSetAspect(ratio);
    brixSetScreenTextureSize();
    return brixFetchMultitextureEntryPoints();
}
