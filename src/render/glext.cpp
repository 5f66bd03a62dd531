#include "render/glext.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "platform/platform.h"
#include "render/glstate.h"
#include "render/state.h"

PFNGLMULTITEXCOORD2FARBPROC brixglMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC brixglActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC brixglClientActiveTextureARB = nullptr;
PFNGLGENFRAMEBUFFERSEXTPROC brixglGenFramebuffersEXT = nullptr;
PFNGLBINDFRAMEBUFFEREXTPROC brixglBindFramebufferEXT = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DEXTPROC brixglFramebufferTexture2DEXT = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC brixglCheckFramebufferStatusEXT = nullptr;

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
#ifdef __EMSCRIPTEN__
    // WebGL has these in its core (or, for the texture combiners, the shader backend does
    // what they did), but does not list the desktop's names.
    static const char* const core = "GL_ARB_multitexture GL_ARB_texture_env_combine "
                                    "GL_ARB_texture_env_dot3 GL_ARB_multisample "
                                    "GL_ARB_framebuffer_object";
    if (brixExtensionListHas(core, name)) return 1;
#endif
    return brixExtensionListHas((const char*)glGetString(GL_EXTENSIONS), name);
}

int brixFetchMultitextureEntryPoints() {
    brixglMultiTexCoord2fARB =
        (PFNGLMULTITEXCOORD2FARBPROC)sysGLGetProcAddress("glMultiTexCoord2fARB");
    brixglActiveTextureARB = (PFNGLACTIVETEXTUREARBPROC)sysGLGetProcAddress("glActiveTextureARB");
    brixglClientActiveTextureARB =
        (PFNGLCLIENTACTIVETEXTUREARBPROC)sysGLGetProcAddress("glClientActiveTextureARB");
    if (!brixglMultiTexCoord2fARB || !brixglActiveTextureARB || !brixglClientActiveTextureARB)
        return 0;
    // Fetched once the context is current and before anything is drawn: the render
    // layer's record of the GL state starts from the context's initial state here.
    brixResetRenderState();
    return 1;
}

int brixFetchFramebufferEntryPoints() {
    // The ARB names are the EXT ones without the suffix, with the same signatures.
    const char* suffix = brixHasExtension("GL_ARB_framebuffer_object")   ? ""
                         : brixHasExtension("GL_EXT_framebuffer_object") ? "EXT"
                                                                         : nullptr;
    if (suffix) {
        auto fetch = [suffix](const char* name) {
            char full[64];
            snprintf(full, sizeof full, "%s%s", name, suffix);
            return sysGLGetProcAddress(full);
        };
        brixglGenFramebuffersEXT = (PFNGLGENFRAMEBUFFERSEXTPROC)fetch("glGenFramebuffers");
        brixglBindFramebufferEXT = (PFNGLBINDFRAMEBUFFEREXTPROC)fetch("glBindFramebuffer");
        brixglFramebufferTexture2DEXT =
            (PFNGLFRAMEBUFFERTEXTURE2DEXTPROC)fetch("glFramebufferTexture2D");
        brixglCheckFramebufferStatusEXT =
            (PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)fetch("glCheckFramebufferStatus");
    }
    if (suffix && brixglGenFramebuffersEXT && brixglBindFramebufferEXT &&
        brixglFramebufferTexture2DEXT && brixglCheckFramebufferStatusEXT)
        return 1;
    brixglGenFramebuffersEXT = nullptr;
    brixglBindFramebufferEXT = nullptr;
    brixglFramebufferTexture2DEXT = nullptr;
    brixglCheckFramebufferStatusEXT = nullptr;
    return 0;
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
