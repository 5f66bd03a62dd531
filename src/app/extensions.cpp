#include "app/extensions.h"

#include "app/app.h"
#include "core/error.h"
#include "app/window.h"
#include "app/winproc.h"
#include "render/state.h"
#include "render/glext.h"
#include "core/math.h"

int dot3Supported = 0;
int cubeMapSupported = 0;

static const int requiredTextureUnits = 4;

void brixCheckExtensions() {
    if (!brixHasExtension("GL_ARB_multitexture"))
        brixFatal("Your display adapter does not support the required extension "
                  "GL_ARB_multitexture!");
    if (!brixHasExtension("GL_ARB_texture_env_combine"))
        brixFatal("Your display adapter does not support the required extension  "
                  "GL_ARB_texture_env_combine!");
    int units = brixTextureUnitCount();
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

    if (!brixFetchMultitextureEntryPoints()) brixFatal("wglGetProcAddress error on multitexture!");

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
        // A new context: the render layer starts its record and picks its backend again.
        if (fsaaEnabled == 1) brixResetRenderState();
    }
    npotSupported = 0;
}
