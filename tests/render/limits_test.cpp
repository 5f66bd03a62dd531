#include "render/limits.h"

#include <gtest/gtest.h>

#include <string>

#include "core/math.h"
#include "support/gl_context.h"

namespace {

// Each limit refuses a size past it and names itself; sizes at the limits pass.
TEST(GLSizeLimits, ScreenFitsNamesTheLimitItPasses) {
    int saved = npotSupported;
    npotSupported = 0;
    const GLSizeLimits gl = {8192, 4096, 8192, 8192};
    const GLSizeLimits noRenderbuffer = {16384, 16384, 8192, 0};
    struct Case {
        GLSizeLimits limits;
        int width, height;
        const char* names; // empty: fits
    } cases[] = {
        {gl, 1920, 1080, ""},
        {gl, 8192, 4096, ""},
        {gl, 8194, 100, "GL_MAX_VIEWPORT_DIMS 8192x4096"},
        {gl, 100, 4098, "GL_MAX_VIEWPORT_DIMS"},
        {{16384, 16384, 16384, 8192}, 8200, 100, "GL_MAX_RENDERBUFFER_SIZE 8192"},
        // 5000 wide needs a screen texture of 8192; 9000 of 16384.
        {noRenderbuffer, 5000, 100, ""},
        {noRenderbuffer, 9000, 100, "GL_MAX_TEXTURE_SIZE 8192"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        char why[256] = "";
        int fits = brixScreenFits(c.limits, c.width, c.height, why, (int)sizeof why);
        EXPECT_EQ(fits, c.names[0] ? 0 : 1) << why;
        if (c.names[0]) {
            EXPECT_NE(std::string(why).find(c.names), std::string::npos) << why;
        }
    }
    npotSupported = saved;
}

// A window past the limits is drawn at the largest screen that fits: each side cut to the
// tightest limit on it, which then fits, and sides within every limit left as they are.
TEST(GLSizeLimits, TheLargestScreenCutsEachSideToItsTightestLimit) {
    int saved = npotSupported;
    npotSupported = 0;
    struct Case {
        GLSizeLimits limits;
        int width, height;
        int wantWidth, wantHeight;
    } cases[] = {
        {{2560, 2560, 8192, 8192}, 3000, 600, 2560, 600},
        {{8192, 4096, 8192, 8192}, 9000, 5000, 8192, 4096},
        {{16384, 16384, 16384, 8192}, 9000, 9000, 8192, 8192},
        // Screen textures are powers of two: 5000 would need 8192.
        {{16384, 16384, 4096, 0}, 5000, 1000, 4096, 1000},
        {{16384, 16384, 8192, 0}, 1920, 1080, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        int w = c.width, h = c.height;
        brixLargestScreen(c.limits, &w, &h);
        EXPECT_EQ(w, c.wantWidth);
        EXPECT_EQ(h, c.wantHeight);
        char why[256] = "";
        EXPECT_EQ(brixScreenFits(c.limits, w, h, why, (int)sizeof why), 1) << why;
    }
    npotSupported = saved;
}

// A real context reports limits a recording can use.
TEST(GLSizeLimits, AContextReportsItsLimits) {
    ASSERT_TRUE(testOpenGL());
    GLSizeLimits l = brixGLSizeLimits();
    EXPECT_GE(l.viewportWidth, 1920);
    EXPECT_GE(l.viewportHeight, 1080);
    EXPECT_GE(l.textureSize, 2048);
    EXPECT_GE(l.renderbufferSize, 0);
    RecordProperty("limits",
                   std::to_string(l.viewportWidth) + "x" + std::to_string(l.viewportHeight) + " " +
                       std::to_string(l.textureSize) + " " + std::to_string(l.renderbufferSize));
    char why[256];
    EXPECT_EQ(brixScreenFits(l, 1920, 1080, why, (int)sizeof why), 1) << why;
}

} // namespace
