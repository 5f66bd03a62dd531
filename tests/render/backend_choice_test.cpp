// Which backend draws: the command line over BRIX_RENDERER over auto, the fallback to the
// fixed backend when a program does not compile, the generated programs in every GLSL
// dialect they are written for, and the shader backend's own mipmaps against GLU's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/backend.h"
#include "render/frame.h"
#include "render/gles2/gl2.h"
#include "render/gles2/programs.h"
#include "render/glext.h"
#include "render/renderer.h"
#include "render/state.h"
#include "render/textures.h"
#include "render/texunit.h"
#include "render_fixture.h"
#include "support/gl_context.h"

namespace {

// Restores the environment and the request after each case, so that later tests in the
// same process draw with the backend they started with.
class RendererChoice : public RenderTest {
  protected:
    void TearDown() override {
        unsetenv("BRIX_RENDERER");
        unsetenv("BRIX_RENDERER_FAULT");
        brixRequestRenderer(-1);
        testRequestDefaultRenderer();
        brixResetRenderState();
        RenderTest::TearDown();
    }
};

TEST_F(RendererChoice, CommandLineWinsOverTheEnvironment) {
    struct Case {
        const char* env;
        int commandLine;
        int expected;
    } cases[] = {
        {nullptr, -1, BRIX_RENDERER_AUTO},
        {"shader", -1, BRIX_RENDERER_SHADER},
        {"fixed", -1, BRIX_RENDERER_FIXED},
        {"fixed", BRIX_RENDERER_SHADER, BRIX_RENDERER_SHADER},
        {"shader", BRIX_RENDERER_AUTO, BRIX_RENDERER_AUTO},
        {"vulkan", -1, BRIX_RENDERER_AUTO}, // warned about, then auto
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "(unset)") + " " + std::to_string(c.commandLine));
        if (c.env)
            setenv("BRIX_RENDERER", c.env, 1);
        else
            unsetenv("BRIX_RENDERER");
        brixRequestRenderer(c.commandLine);
        EXPECT_EQ(brixRequestedRenderer(), c.expected);
    }
}

TEST_F(RendererChoice, EachChoiceTakesItsBackend) {
    brixRequestRenderer(BRIX_RENDERER_FIXED);
    brixResetRenderState();
    EXPECT_STREQ(brixRendererName(), "fixed");
    brixRequestRenderer(BRIX_RENDERER_SHADER);
    brixResetRenderState();
    EXPECT_STREQ(brixRendererName(), "shader") << brixRendererFallbackReason();
    EXPECT_STREQ(brixRendererFallbackReason(), "");
    // auto takes the shader backend where the GL runs its programs, as llvmpipe does.
    brixRequestRenderer(BRIX_RENDERER_AUTO);
    brixResetRenderState();
    EXPECT_STREQ(brixRendererName(), "shader") << brixRendererFallbackReason();
    EXPECT_STREQ(brixRendererFallbackReason(), "");
}

// A program that does not compile: the fixed backend draws, with the reason named, and
// the picture is there, not black.
TEST_F(RendererChoice, AFailedCompileFallsBackToTheFixedBackend) {
    setenv("BRIX_RENDERER_FAULT", "compile", 1);
    brixRequestRenderer(BRIX_RENDERER_SHADER);
    testing::internal::CaptureStderr();
    brixResetRenderState();
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(brixRendererName(), "fixed");
    EXPECT_NE(std::string(brixRendererFallbackReason()).find("compile"), std::string::npos);
    EXPECT_NE(warning.find("fixed-function"), std::string::npos) << warning;

    fillWindow({0, 0, 0, 0});
    brixBeginFrame(nullptr);
    brixBegin2D(0);
    Texture tex = makeSolidTexture(4, 4, {200, 100, 50, 255});
    brixBindTexture(&tex, 0);
    brixColor4f(1, 1, 1, 1);
    brixDrawFullscreenQuad();
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {200, 100, 50, 255}, 1));
    glDeleteTextures(1, &tex.glName);
}

// The same fault once the shader backend is drawing: the draw that needs a new program
// falls back and still draws.
TEST_F(RendererChoice, AFailedCompileWhileDrawingFallsBackAndDraws) {
    brixRequestRenderer(BRIX_RENDERER_SHADER);
    brixResetRenderState();
    ASSERT_STREQ(brixRendererName(), "shader") << brixRendererFallbackReason();
    setenv("BRIX_RENDERER_FAULT", "compile", 1);
    fillWindow({0, 0, 0, 0});
    brixBeginFrame(nullptr);
    brixBegin2D(0);
    Texture tex = makeSolidTexture(4, 4, {30, 60, 90, 255});
    brixBindTexture(&tex, 0);
    brixColor4f(1, 1, 1, 1);
    testing::internal::CaptureStderr();
    brixDrawFullscreenQuad();
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(brixRendererName(), "fixed");
    EXPECT_NE(warning.find("falling back"), std::string::npos) << warning;
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {30, 60, 90, 255}, 1));
    glDeleteTextures(1, &tex.glName);
}

// Every generated program compiles as GLSL ES 1.00 (WebGL 1) and as GLSL 1.50 core where
// this context takes those versions, and as the desktop GLSL 1.10 it runs with.
TEST_F(RendererChoice, ProgramsCompileInEveryDialect) {
    brixRequestRenderer(BRIX_RENDERER_SHADER);
    brixResetRenderState();
    ASSERT_STREQ(brixRendererName(), "shader") << brixRendererFallbackReason();
    // Keys from the show's own set-ups: each binding call, then the draw state they leave.
    std::vector<Gles2Key> keys;
    Texture tex = makeSolidTexture(4, 4, {255, 255, 255, 255});
    brixBeginFrame(nullptr);
    auto take = [&]() {
        for (bool colourArray : {false, true}) {
            Gles2Key k;
            gles2KeyFromState(&k, colourArray);
            keys.push_back(k);
        }
    };
    brixBindTexture(&tex, 0);
    take();
    brixBindTexture(&tex, BRIX_TU_SPHERE_MAP);
    brixEnable(BRIX_CAP_FOG);
    take();
    brixBindLayers(&tex, BRIX_TU_EYE_LINEAR, &tex, 0, &tex, BRIX_TU_OBJECT_LINEAR, &tex, 0,
                   BRIX_COMBINE_DOT3, BRIX_COMBINE_MODULATE, BRIX_COMBINE_MODULATE);
    take();
    brixDisable(BRIX_CAP_FOG);
    brixBindTexturePair(&tex, 0, &tex, BRIX_TU_CLAMP, BRIX_COMBINE_INTERPOLATE);
    brixSetRenderFlags(0x2000); // alpha blending brings the alpha test
    take();
    brixBindLayer(BRIX_TEXTURE0 + 3, &tex, 0, BRIX_COMBINE_ADD_SIGNED, BRIX_COMBINE_ADD);
    take();
    glDeleteTextures(1, &tex.glName);

    bool es = brixHasExtension("GL_ARB_ES2_compatibility");
    const char* version = (const char*)glGetString(GL_SHADING_LANGUAGE_VERSION);
    int major = 0, minor = 0;
    sscanf(version ? version : "", "%d.%d", &major, &minor);
    bool core150 = major * 100 + minor >= 150;
    if (!es) printf("GL_ARB_ES2_compatibility missing: GLSL ES 1.00 not checked\n");
    if (!core150) printf("GLSL %s: 1.50 not checked\n", version ? version : "?");
    for (size_t i = 0; i < keys.size(); i++)
        for (Gles2Dialect d : {GLES2_DESKTOP_110, GLES2_ES_100, GLES2_CORE_150}) {
            if ((d == GLES2_ES_100 && !es) || (d == GLES2_CORE_150 && !core150)) continue;
            std::string log;
            unsigned p = gles2CompileProgram(keys[i], d, &log);
            EXPECT_NE(p, 0u) << "key " << i << " dialect " << d << ": " << log;
            if (p) brix_glDeleteProgram(p);
        }
    brixBeginFrame(nullptr);
}

// The shader backend builds mipmaps itself (ES has no GLU): level by level the same bytes
// as GLU's box filter, square and not.
TEST_F(RendererChoice, OwnMipmapsEqualGlus) {
    const int sizes[][2] = {{16, 16}, {32, 8}, {4, 64}};
    for (const auto& size : sizes) {
        int w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<unsigned char> rgba((size_t)w * h * 4);
        for (size_t i = 0; i < rgba.size(); i++)
            rgba[i] = (unsigned char)((i * 2654435761u) >> 13);
        GLuint names[2];
        std::vector<unsigned char> levels[2][8];
        for (int k = 0; k < 2; k++) {
            names[k] = brixGenTexture();
            brixBindTextureObject(names[k]);
            if (k == 0)
                gl1BuildMipmaps(BRIX_FORMAT_RGBA8, w, h, rgba.data());
            else
                gles2BuildMipmaps(BRIX_FORMAT_RGBA8, w, h, rgba.data());
            for (int level = 0; level < 8; level++) {
                int lw = 0, lh = 0;
                brixTexLevelSize(level, &lw, &lh);
                levels[k][level].resize((size_t)lw * lh * 4);
                if (lw)
                    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE,
                                  levels[k][level].data());
            }
        }
        ASSERT_EQ(levels[0][1].size(), (size_t)w * h); // a quarter of the texels, 4 bytes each
        for (int level = 0; level < 8; level++)
            EXPECT_TRUE(levels[0][level] == levels[1][level]) << "level " << level;
        glDeleteTextures(2, names);
    }
}

} // namespace
