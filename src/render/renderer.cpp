#include "render/renderer.h"
#include "core/hooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/backend.h"
#include "render/glstate.h"
#include "render/gles2/gl2.h"
#include "render/gles2/programs.h"

// auto takes the shader backend where the context offers GLSL and every program links: it
// draws the same picture and is no slower on any section (bench/show_fps --beside); where
// it cannot, the fixed backend draws, with a warning naming why.
static const int autoPicksShader = 1;

static int commandLineChoice = -1;
static char fallbackReason[512] = "";

int brixParseRenderer(const char* text) {
    if (!text) return -1;
    if (strcmp(text, "auto") == 0) return BRIX_RENDERER_AUTO;
    if (strcmp(text, "fixed") == 0) return BRIX_RENDERER_FIXED;
    if (strcmp(text, "shader") == 0) return BRIX_RENDERER_SHADER;
    return -1;
}

void brixRequestRenderer(int choice) {
    commandLineChoice = choice;
}

int brixRequestedRenderer() {
    if (commandLineChoice >= 0) return commandLineChoice;
    const char* env = getenv("BRIX_RENDERER");
    if (env && *env) {
        int choice = brixParseRenderer(env);
        if (choice >= 0) return choice;
        fprintf(stderr,
                "%s: warning: BRIX_RENDERER=%s is not auto, fixed or shader; "
                "taking auto\n",
                brixCaption(), env);
    }
    return BRIX_RENDERER_AUTO;
}

// GLSL 1.10 at least: GL 2.0 and its entry points.
static bool contextHasGlsl(char* why, int whySize) {
    const char* version = (const char*)glGetString(GL_VERSION);
    // ES names itself first ("OpenGL ES 2.0 ..."); its 2.0 has what desktop 2.0 has here.
    if (version && strncmp(version, "OpenGL ES ", 10) == 0) version += 10;
    int major = 0, minor = 0;
    if (!version || sscanf(version, "%d.%d", &major, &minor) != 2 || major < 2) {
        snprintf(why, (size_t)whySize, "the GL is version %s, the shader backend needs 2.0",
                 version ? version : "(none)");
        return false;
    }
    if (!gl2FetchEntryPoints()) {
        snprintf(why, (size_t)whySize, "the GL lacks GL 2.0 entry points");
        return false;
    }
    const char* glsl = (const char*)glGetString(GL_SHADING_LANGUAGE_VERSION);
    if (!glsl || !*glsl) {
        snprintf(why, (size_t)whySize, "the GL names no GLSL version");
        return false;
    }
    return true;
}

// A compatibility context applies its alpha test to a program's fragments too, as a
// fragment operation: the state programs set it from the record as they are made current.
static void enterShaderBackend() {
    glsSendsFixedState = false;
    gles2ProgramUnbound();
}

void brixSelectRenderer() {
    // A new context: whatever the shader backend made belongs to the old one.
    gles2ForgetContext();
    static bool environmentRead = false;
    if (!environmentRead) {
        environmentRead = true;
        const char* env = getenv("BRIX_EMULATE_CLAMP");
        if (env && strcmp(env, "1") == 0) glsSetClampEmulation(true);
    }
    fallbackReason[0] = 0;
    int choice = brixRequestedRenderer();
    bool wantShader =
        choice == BRIX_RENDERER_SHADER || (choice == BRIX_RENDERER_AUTO && autoPicksShader);
    bool shader = false;
    if (wantShader) {
        char why[480] = "";
        shader = contextHasGlsl(why, sizeof why) && gles2ProbePrograms(why, sizeof why);
        if (!shader) {
            snprintf(fallbackReason, sizeof fallbackReason, "%s", why);
            fprintf(stderr,
                    "%s: warning: the shader renderer is not available (%s); "
                    "drawing with the fixed-function one\n",
                    brixCaption(), why);
        }
    }
    if (shader)
        enterShaderBackend();
    else
        glsSendsFixedState = true;
}

int brixShaderRendererActive() {
    return brixShaderBackendActive() ? 1 : 0;
}

const char* brixRendererName() {
    return brixShaderBackendActive() ? "shader" : "fixed";
}

const char* brixRendererFallbackReason() {
    return fallbackReason;
}

int brixSwitchRenderer(int shader) {
    if (!shader) {
        if (brixShaderBackendActive()) {
            gles2Leave();
            glsSendFixedState();
        }
        return 1;
    }
    if (brixShaderBackendActive()) return 1;
    char why[480] = "";
    if (!contextHasGlsl(why, sizeof why)) return 0;
    enterShaderBackend();
    return 1;
}

void brixEmulateClampBorder(int on) {
    glsSetClampEmulation(on != 0);
}

int brixClampBorderEmulated() {
    return glsClampEmulation() ? 1 : 0;
}
