#include "gl_context.h"

#include <SDL.h>

#include <sys/stat.h>

#include <cstdlib>

#include "core/hooks.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "render/gl.h"
#include "render/glext.h"
#include "render/renderer.h"
#include "resources/loading.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// The engine's tests run with a host of their own: messages on stderr as the platform
// writes them, the loading bar stepped by every built item (33 steps a load). The show's
// tests link show_hooks.cpp and run with the show's own hooks instead, whichever of the
// two is set up first.
static void testMessageBox(const char* text, const char* caption, int icon) {
    sysMessageBox(text, caption, icon == BRIX_ICON_WARNING ? SYS_ICON_WARNING : SYS_ICON_ERROR);
}
static void testProgress() {
    brixLoadingStep(33);
}
static const bool engineHooksSet = [] {
    if (brixHooks.messageBox) return false;
    brixHooks.messageBox = testMessageBox;
    brixHooks.progress = testProgress;
    return true;
}();

bool testOpenGL(int width, int height) {
    static bool opened = false;
    if (!opened) {
        testRequestDefaultRenderer();
        opened = brixOpenHeadless(width, height, 4.0f / 3.0f) != 0;
    }
    return opened;
}

void testRequestDefaultRenderer() {
    // These tests set and read GL state beside the render layer, which only the fixed
    // backend leaves as they set it; one that wants the shader backend switches to it.
    if (brixRequestedRenderer() == BRIX_RENDERER_AUTO) brixRequestRenderer(BRIX_RENDERER_FIXED);
}

void testSetAspect(float ratio) {
    brixSetAspect(ratio);
    brixSetScreenTextureSize();
}

std::vector<unsigned char> testReadPixels(int x, int y, int width, int height) {
    std::vector<unsigned char> pixels((size_t)width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void testWritePng(const std::string& path, const unsigned char* rgba, int width, int height) {
    std::vector<unsigned char> flipped((size_t)width * height * 4);
    for (int y = 0; y < height; y++)
        std::copy(rgba + (size_t)(height - 1 - y) * width * 4,
                  rgba + (size_t)(height - y) * width * 4, flipped.begin() + (size_t)y * width * 4);
    // Pictures go with the other test outputs, never into the build root.
    std::string dir = std::string(BRIX_BINARY_DIR) + "/test-output";
    mkdir(dir.c_str(), 0755);
    std::string file = path.find('/') == std::string::npos ? dir + "/" + path : path;
    stbi_write_png(file.c_str(), width, height, 4, flipped.data(), width * 4);
}
