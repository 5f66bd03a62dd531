// GL_CLAMP's border as the shader backend's programs draw it where the GL clamps to the
// edge (WebGL), against the GL's own GL_CLAMP through the fixed backend: a small texture
// drawn zoomed outwards, so its coordinates run past 0 and 1.
#include <cstdlib>
#include <vector>

#include "render/frame.h"
#include "render/immediate.h"
#include "render/renderer.h"
#include "render/state.h"
#include "render/texunit.h"
#include "render_fixture.h"
#include "support/gl_context.h"

namespace {

Rgba texel(int x, int y) {
    return {40 + 50 * x, 40 + 50 * y, 200, 255};
}

// The picture band of the window (0, 60, 640, 360). The quad covers its middle three
// quarters, its coordinates running from -0.25 to 1.25: the outer sixth of each side
// lies beyond the texture's edge.
const int bandX = 0, bandY = 60, bandWidth = 640, bandHeight = 360;

void drawZoomedOut(const Texture& tex, uint32_t flags, bool projective) {
    brixBegin2D(0);
    brixBindTexture(&tex, flags);
    if (projective) {
        // q = 2 with s and t doubled: the same coordinates after the division.
        const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
        brixMatrixMode(BRIX_TEXTURE);
        brixLoadMatrixf(m);
        brixMatrixMode(BRIX_MODELVIEW);
    }
    brixColor4f(1, 1, 1, 1);
    brixBegin(BRIX_POLYGON);
    brixTexCoord2f(-0.25f, -0.25f);
    brixVertex2f(-0.75f, -0.75f);
    brixTexCoord2f(1.25f, -0.25f);
    brixVertex2f(0.75f, -0.75f);
    brixTexCoord2f(1.25f, 1.25f);
    brixVertex2f(0.75f, 0.75f);
    brixTexCoord2f(-0.25f, 1.25f);
    brixVertex2f(-0.75f, 0.75f);
    brixEnd();
}

class ClampBorderPixels : public RenderTest {
  protected:
    void TearDown() override {
        brixEmulateClampBorder(0);
        brixSwitchRenderer(0);
        RenderTest::TearDown();
    }
    std::vector<unsigned char> draw(const Texture& tex, uint32_t flags, bool projective) {
        fillWindow({0, 0, 0, 0});
        brixBeginFrame(nullptr);
        drawZoomedOut(tex, flags, projective);
        return testReadPixels(bandX, bandY, bandWidth, bandHeight);
    }
};

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); i++)
        if (i % 4 != 3) worst = std::max(worst, std::abs((int)a[i] - (int)b[i]));
    return worst;
}

Rgba at(const std::vector<unsigned char>& p, int x, int y) {
    const unsigned char* c = &p[((size_t)y * bandWidth + x) * 4];
    return {c[0], c[1], c[2], c[3]};
}

TEST_F(ClampBorderPixels, ProgramsDrawTheBorderTheGlDraws) {
    if (!brixSwitchRenderer(1)) GTEST_SKIP() << "no shader backend here";
    brixSwitchRenderer(0);
    Texture tex = makeTexture(4, 4, texel);
    // A texture whose name comes after thousands of others is tracked as the first ones
    // are: WebGL's names only grow over a run.
    std::vector<GLuint> others(5000);
    glGenTextures((GLsizei)others.size(), others.data());
    Texture late = makeTexture(4, 4, texel);
    ASSERT_GT(late.glName, 5000u);
    // Inside the quad's lower-left corner, where both coordinates lie past the limit: the
    // GL_CLAMP sample there is half the edge texel on each axis, a quarter of the corner
    // texel (and nearest filtering never reaches the border at all).
    const int cornerX = 81, cornerY = 46;
    struct Case {
        const char* name;
        const Texture* texture;
        uint32_t flags;
        bool projective;
        int cornerPercent;
    } cases[] = {
        {"linear", &tex, BRIX_TU_CLAMP, false, 25},
        {"linear, projective", &tex, BRIX_TU_CLAMP, true, 25},
        {"nearest", &tex, BRIX_TU_CLAMP | BRIX_TU_NEAREST, false, 100},
        {"linear, a late name", &late, BRIX_TU_CLAMP, false, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> fixed = draw(*c.texture, c.flags, c.projective);
        ASSERT_TRUE(brixSwitchRenderer(1));
        brixEmulateClampBorder(1);
        std::vector<unsigned char> emulated = draw(*c.texture, c.flags, c.projective);
        brixEmulateClampBorder(0);
        brixSwitchRenderer(0);
        // One pass: the driver's filtering weights alone may round a level apart.
        EXPECT_LE(largestDifference(emulated, fixed), 1);
        Rgba corner = texel(0, 0);
        Rgba expected = {corner.r * c.cornerPercent / 100, corner.g * c.cornerPercent / 100,
                         corner.b * c.cornerPercent / 100, 0};
        Rgba got = at(emulated, cornerX, cornerY);
        got.a = 0;
        EXPECT_TRUE(pixelNear(got, expected, 2));
        for (size_t i = 3; i < emulated.size(); i += 4)
            emulated[i] = 255; // opaque, to be looked at
        testWritePng(std::string("clamp-border-") + (c.projective ? "projective-" : "") +
                         (c.flags & BRIX_TU_NEAREST ? "nearest" : "linear") +
                         (c.texture == &late ? "-late" : "") + ".png",
                     emulated.data(), bandWidth, bandHeight);
    }
    glDeleteTextures(1, &tex.glName);
    glDeleteTextures(1, &late.glName);
    glDeleteTextures((GLsizei)others.size(), others.data());
}

} // namespace
