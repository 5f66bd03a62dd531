#include "app/extensions.h"

#include <cstring>

#include "app/app.h"
#include "app/error.h"
#include "app/window.h"
#include "app/winproc.h"
#include "render/gl.h"
#include "util/math.h"

PFNGLMULTITEXCOORD2FARBPROC brixglMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC brixglActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC brixglClientActiveTextureARB = nullptr;

int dot3Supported = 0;
int cubeMapSupported = 0;

static const int requiredTextureUnits = 4;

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

void brixCheckExtensions() {
    if (!brixHasExtension("GL_ARB_multitexture"))
        brixFatal("Your display adapter does not support the required extension "
                  "GL_ARB_multitexture!");
    if (!brixHasExtension("GL_ARB_texture_env_combine"))
        brixFatal("Your display adapter does not support the required extension  "
                  "GL_ARB_texture_env_combine!");
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (units < requiredTextureUnits)
        brixFatalf("Your display adapter has only %i multitexturing units, and %i is needed",
                   (int)units, requiredTextureUnits);
    if (brixHasExtension("GL_ARB_texture_env_dot3")) {
        dot3Supported = 1;
    } else {
        dot3Supported = 0;
        brixWarn("Your display adapter does not support GL_ARB_texture_env_dot3, turning off "
                 "all DOT3-effects");
    }

    if (!brixFetchMultitextureEntryPoints())
        brixFatal("wglGetProcAddress error on multitexture!");

    if (fsaaEnabled == 1) {
        if (!brixHasExtension("GL_ARB_multisample")) {
            fsaaEnabled = 0;
            brixWarn("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
        }
        // The multisample pixel format is chosen by the platform layer when it creates the
        // window (through the window system's own chooser, which every supported backend
        // has), so there is no wglChoosePixelFormatARB to fetch and its warning cannot
        // arise. A driver without a 4-sample format is still caught, fatally, inside
        // brixCreateMultisampleWindow.
        if (fsaaEnabled == 1 &&
            !brixCreateMultisampleWindow(fullScreen, 16, "SORVEN 02 ", 0, 0, brixWindowProc))
            brixFatal("Multisample init failed!");
    }
    npotSupported = 0;
}
