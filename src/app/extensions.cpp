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
    if (!list || !name || !*list) return 0;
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

    brixglMultiTexCoord2fARB =
        (PFNGLMULTITEXCOORD2FARBPROC)sysGLGetProcAddress("glMultiTexCoord2fARB");
    brixglActiveTextureARB = (PFNGLACTIVETEXTUREARBPROC)sysGLGetProcAddress("glActiveTextureARB");
    brixglClientActiveTextureARB =
        (PFNGLCLIENTACTIVETEXTUREARBPROC)sysGLGetProcAddress("glClientActiveTextureARB");
    if (!brixglMultiTexCoord2fARB || !brixglActiveTextureARB || !brixglClientActiveTextureARB)
        brixFatal("wglGetProcAddress error on multitexture!");

    if (fsaaEnabled == 1) {
        if (!brixHasExtension("GL_ARB_multisample")) {
            fsaaEnabled = 0;
            brixWarn("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
        }
        // The platform layer picks multisample formats itself; its window creation takes
        // the place of wglChoosePixelFormatARB, so there is no entry point to miss here.
        if (fsaaEnabled == 1 &&
            !brixCreateMultisampleWindow(fullScreen, 16, "SORVEN 02 ", 0, 0, brixWindowProc))
            brixFatal("Multisample init failed!");
    }
    npotSupported = 0;
}
