// Full screen, the cursor, and the multisample window that replaces the first one. Each
// case runs in a child process of its own, so it starts with no window, no GL context and
// the environment it sets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/extensions.h"
#include "app/window.h"
#include "render/glext.h"
#include "app/winproc.h"
#include "render/gl.h"

namespace {

// The child reports through its exit status and stderr. EXPECT_EXIT in the parent matches exit 0
// with the "ok:" line, and any failed check exits with 2.
[[noreturn]] void finish(bool ok, const char* what) {
    fprintf(stderr, "%s: %s\n", ok ? "ok" : "FAILED", what);
    exit(ok ? 0 : 2);
}

// The first failed check ends the child, so later checks never run against a broken window.
void check(bool ok, const char* what) {
    if (!ok) finish(false, what);
}

// All pending messages are drained, and the result is true if any of them is a quit.
bool quitPosted() {
    SysMessage m;
    while (sysPeekMessage(&m))
        if (m.message == SYS_WM_QUIT) return true;
    return false;
}

// The globals are set first because brixCreateWindow is passed fullScreen and the other settings
// live in them. displayModeIndex -1 is the mode list's mark for the current desktop settings. The
// FSAA tests check the state left after brixCheckExtensions as well.
void openShowWindow(int full, int fsaa) {
    fullScreen = full;
    fsaaEnabled = fsaa;
    displayModeIndex = -1;
    check(brixCreateWindow(fullScreen, 16, "SORVEN 02", 0, 0, brixWindowProc) != nullptr, "window");
    brixCheckExtensions();
}

// The value starts at -1. GL leaves it unchanged on error, so a failed query cannot pass as 0.
int glInt(GLenum name) {
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

// The search restarts one character after each match, so overlapping matches count: "aa" occurs
// twice in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

} // namespace

// The full-screen mode must be the chosen screenWidth x screenHeight. brixRestoreDisplay must show
// the cursor again and clear mainWindow and mainContext.
TEST(ShowWindowDeathTest, FullScreenHidesTheCursorUntilRestored) {
    EXPECT_EXIT(
        {
            openShowWindow(1, 0);
            SDL_Window* w = SDL_GL_GetCurrentWindow();
            check(w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN), "full screen");
            SDL_DisplayMode mode;
            SDL_GetWindowDisplayMode(w, &mode);
            check(mode.w == screenWidth && mode.h == screenHeight, "the chosen mode");
            check(SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE, "cursor hidden");
            brixRestoreDisplay();
            check(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, "cursor back");
            check(mainWindow == nullptr && mainContext == nullptr, "window gone");
            finish(true, "full screen");
        },
        testing::ExitedWithCode(0), "ok: full screen");
}

TEST(ShowWindowDeathTest, WindowedKeepsTheCursor) {
    EXPECT_EXIT(
        {
            openShowWindow(0, 0);
            SDL_Window* w = SDL_GL_GetCurrentWindow();
            check(w && !(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN), "windowed");
            check(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, "cursor shown");
            check(glInt(GL_SAMPLE_BUFFERS) == 0, "no multisampling without FSAA");
            finish(true, "windowed");
        },
        testing::ExitedWithCode(0), "ok: windowed");
}

// With FSAA the first window is destroyed and replaced. The second one must have 4 samples, 8
// alpha bits and at least 16 depth bits, and closing the first must not post a quit.
TEST(ShowWindowDeathTest, FsaaReplacesTheFirstWindowByAFourSampleOne) {
    EXPECT_EXIT(
        {
            openShowWindow(0, 1);
            check(fsaaEnabled == 1, "FSAA kept");
            check(msWindow && msContext && !mainWindow && !mainContext, "second window in use");
            check(glInt(GL_SAMPLE_BUFFERS) == 1, "sample buffers");
            check(glInt(GL_SAMPLES) == 4, "4 samples");
            check(glInt(GL_ALPHA_BITS) == 8, "8 alpha bits");
            check(glInt(GL_DEPTH_BITS) >= 16, "depth bits");
            check(!quitPosted(), "destroying the first window does not end the show");
            finish(true, "multisampled");
        },
        testing::ExitedWithCode(0), "ok: multisampled");
}

// Runs only with the extension filter preloaded (the test dialog.no_multisample), which
// makes the driver lack GL_ARB_multisample.
TEST(HiddenExtensionDeathTest, WithoutMultisampleOneWarningAndTheFirstWindowStays) {
    // Run outside that preload, the assertion fails the test rather than silently passing.
    const char* hidden = getenv("BRIX_HIDE_GL_EXTENSIONS");
    ASSERT_TRUE(hidden && std::string(hidden) == "GL_ARB_multisample");
    // Exactly one "warning" may appear anywhere in stderr. The full warning text must appear once,
    // along with the child's "ok" line, so a repeated warning fails.
    auto oneWarning = [](const std::string& err) {
        return count(err, "warning") == 1 &&
               count(err, "SORVEN 02: warning: Your display adapter does not support "
                          "GL_ARB_multisample, FSAA is disabled\n") == 1 &&
               count(err, "ok: first window") == 1;
    };
    // FSAA is requested but cleared, and the first, single-sample window stays current.
    EXPECT_EXIT(
        {
            openShowWindow(0, 1);
            check(fsaaEnabled == 0, "FSAA cleared");
            check(mainWindow && mainContext && !msWindow, "first window in use");
            check(glInt(GL_SAMPLE_BUFFERS) == 0, "no sample buffers");
            finish(true, "first window");
        },
        testing::ExitedWithCode(0), testing::Truly(oneWarning));
}
