/*
 * Tests JPEG decoding and texture loading on pictures written by writeJpeg. brixDecodeJpeg returns
 * packed RGB with the top row first. brixLoadTexture pads the picture to power-of-two sides with
 * opaque white and can take alpha from a second image's red channel. It can also apply a per-texel
 * filter and keeps only some flag bits. Death tests check that a call with no paths, broken files,
 * a single-component file, oversized header sides and an alpha image of another size each exit
 * with code 1 and a message naming the file. Shared test pictures are written once per process
 * through function-local statics.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "gl_context.h"
#include "resources/jpeg.h"
#include "resources/loading.h"
#include "core/math.h"

namespace {

using JpegTest = GLTest;

// A picture whose every pixel differs from its neighbours' in a known direction, so a
// shifted or transposed copy shows.
void gradient(int x, int y, unsigned char* px) {
    // Red rises across the 300 columns from 0 to 255 and green down the 200 rows, while blue
    // switches between 40 and 200 on bit 7 of x + y.
    px[0] = (unsigned char)(x * 255 / 299);
    px[1] = (unsigned char)(y * 255 / 199);
    px[2] = (unsigned char)((x + y) & 0x80 ? 200 : 40);
}

const std::string& gradientJpeg() {
    // The static is set on the first call, so the file is written once and its path is reused
    // after that.
    static std::string path = writeJpeg("gradient_300x200.jpg", 300, 200, 3, gradient);
    return path;
}

// A second 300 x 200 picture for the alpha channel: red varies across, not down.
const std::string& stripesJpeg() {
    static std::string path =
        writeJpeg("stripes_300x200.jpg", 300, 200, 3, [](int x, int, unsigned char* px) {
            px[0] = (unsigned char)(x % 50 < 25 ? 30 : 220);
            px[1] = 0;
            px[2] = 255;
        });
    return path;
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Copies width x height x 3 bytes and frees the decoder's buffer; a failed decode exits instead of
// returning, as the death tests below show.
Decoded decode(const std::string& path) {
    Decoded d;
    unsigned char* image = brixDecodeJpeg(path.c_str(), &d.width, &d.height);
    d.rgb.assign(image, image + (size_t)d.width * d.height * 3);
    free(image);
    return d;
}

TEST_F(JpegTest, DecodeGivesTopRowFirstRgb) {
    Decoded d = decode(gradientJpeg());
    ASSERT_EQ(d.width, 300);
    ASSERT_EQ(d.height, 200);
    // Lossy, so compare loosely with what was written: top-left dark, right red, bottom green.
    auto px = [&](int x, int y) { return &d.rgb[((size_t)y * 300 + x) * 3]; };
    EXPECT_NEAR(px(0, 0)[0], 0, 8);
    EXPECT_NEAR(px(0, 0)[1], 0, 8);
    EXPECT_NEAR(px(299, 0)[0], 255, 8);
    EXPECT_NEAR(px(0, 199)[1], 255, 8);
    EXPECT_NEAR(px(150, 100)[0], 127, 8);
}

// 300 x 200 pads to 512 x 256, so scaleS = 300 / 512 = 0.5859375 and scaleT = 200 / 256 = 0.78125.
// Image texels must equal the decoder's RGB exactly, with alpha 255, and every other texel must be
// opaque white.
TEST_F(JpegTest, ColourTextureIsPaddedWithOpaqueWhite) {
    Decoded d = decode(gradientJpeg());
    int before = loadingStep;
    Texture* t =
        brixLoadTexture(gradientJpeg().c_str(), nullptr, nullptr, brixMakeVec3(1, 1, 1), 0);
    EXPECT_EQ(loadingStep, before + 1);
    EXPECT_EQ(t->width, 512);
    EXPECT_EQ(t->height, 256);
    EXPECT_EQ(t->scaleS, 0.5859375f);
    EXPECT_EQ(t->scaleT, 0.78125f);
    EXPECT_EQ(t->scaleR, 1.0f);
    EXPECT_EQ(t->unitFlags, 0u);

    int w, h;
    std::vector<unsigned char> texels = readTexture(t->glName, 0, &w, &h);
    ASSERT_EQ(w, 512);
    ASSERT_EQ(h, 256);
    int wrongImage = 0, wrongPadding = 0;
    for (int r = 0; r < 256; r++)
        for (int c = 0; c < 512; c++) {
            const unsigned char* texel = &texels[((size_t)r * 512 + c) * 4];
            if (r < 200 && c < 300) {
                const unsigned char* px = &d.rgb[((size_t)r * 300 + c) * 3];
                wrongImage +=
                    texel[0] != px[0] || texel[1] != px[1] || texel[2] != px[2] || texel[3] != 255;
            } else {
                wrongPadding +=
                    texel[0] != 255 || texel[1] != 255 || texel[2] != 255 || texel[3] != 255;
            }
        }
    EXPECT_EQ(wrongImage, 0);
    EXPECT_EQ(wrongPadding, 0);

    // The whole chain is there, down to 1 x 1 (level 9 of 512 x 256).
    readTexture(t->glName, 9, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);

    // Rows are stored first row first: flip for a picture that reads upright.
    std::vector<unsigned char> flipped(texels.size());
    // Each row is 512 x 4 = 2048 bytes. Only the PNG copy is flipped, and the texels already
    // checked are not changed.
    for (int r = 0; r < 256; r++)
        std::copy(&texels[(size_t)r * 2048], &texels[(size_t)(r + 1) * 2048],
                  &flipped[(size_t)(255 - r) * 2048]);
    testWritePng("jpeg_texture_300x200.png", flipped.data(), 512, 256);
}

TEST_F(JpegTest, AlphaComesFromTheAlphaImageRedChannel) {
    Decoded colour = decode(gradientJpeg());
    Decoded alpha = decode(stripesJpeg());
    // The colour and alpha images are both 300 x 200; with no colour path, the texture size still
    // comes from the alpha image.
    Texture* both = brixLoadTexture(gradientJpeg().c_str(), stripesJpeg().c_str(), nullptr,
                                    brixMakeVec3(1, 1, 1), 0x20);
    Texture* alphaOnly =
        brixLoadTexture(nullptr, stripesJpeg().c_str(), nullptr, brixMakeVec3(1, 1, 1), 0x20);
    EXPECT_EQ(alphaOnly->width, 512);
    EXPECT_EQ(alphaOnly->scaleS, 0.5859375f);

    int w, h;
    std::vector<unsigned char> a = readTexture(both->glName, 0, &w, &h);
    std::vector<unsigned char> b = readTexture(alphaOnly->glName, 0, &w, &h);
    int wrongBoth = 0, wrongAlphaOnly = 0;
    for (int r = 0; r < 200; r++)
        for (int c = 0; c < 300; c++) {
            size_t t = ((size_t)r * 512 + c) * 4, p = ((size_t)r * 300 + c) * 3;
            // With both images, RGB comes from the colour image and alpha from the red of the
            // stripes. With the alpha image alone, RGB is white.
            wrongBoth += a[t] != colour.rgb[p] || a[t + 1] != colour.rgb[p + 1] ||
                         a[t + 2] != colour.rgb[p + 2] || a[t + 3] != alpha.rgb[p];
            wrongAlphaOnly +=
                b[t] != 255 || b[t + 1] != 255 || b[t + 2] != 255 || b[t + 3] != alpha.rgb[p];
        }
    EXPECT_EQ(wrongBoth, 0);
    EXPECT_EQ(wrongAlphaOnly, 0);
}

// A filter that leaves each texel unchanged, which must produce the same texture as passing no
// filter.
uint32_t identity(uint32_t rgba) {
    return rgba;
}
// Swaps red and blue and puts green into alpha: shows the packing order both ways.
uint32_t swizzle(uint32_t rgba) {
    // Red is the low byte, so a texel (R, G, B, A) is passed as R | G << 8 | B << 16 | A << 24,
    // and this swizzle returns (B, G, R, G).
    uint32_t r = rgba & 0xff, g = (rgba >> 8) & 0xff, b = (rgba >> 16) & 0xff;
    return b | g << 8 | r << 16 | g << 24;
}

TEST_F(JpegTest, FilterRewritesEveryImageTexelButNotThePadding) {
    const char* path = gradientJpeg().c_str();
    Texture* plain = brixLoadTexture(path, nullptr, nullptr, brixMakeVec3(1, 1, 1), 0x20);
    Texture* same = brixLoadTexture(path, nullptr, identity, brixMakeVec3(1, 1, 1), 0x20);
    Texture* swapped = brixLoadTexture(path, nullptr, swizzle, brixMakeVec3(1, 1, 1), 0x20);
    int w, h;
    std::vector<unsigned char> p = readTexture(plain->glName, 0, &w, &h);
    EXPECT_EQ(readTexture(same->glName, 0, &w, &h), p);
    std::vector<unsigned char> s = readTexture(swapped->glName, 0, &w, &h);
    int wrong = 0;
    for (int r = 0; r < 256; r++)
        for (int c = 0; c < 512; c++) {
            size_t t = ((size_t)r * 512 + c) * 4;
            // Inside the 300 x 200 picture, each swizzled texel must be the plain one with red and
            // blue swapped and green in alpha.
            if (r < 200 && c < 300)
                wrong += s[t] != p[t + 2] || s[t + 1] != p[t + 1] || s[t + 2] != p[t] ||
                         s[t + 3] != p[t + 1];
            else
                wrong += s[t] != 255 || s[t + 3] != 255;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(JpegTest, FlagsAndScale) {
    const char* path = gradientJpeg().c_str();
    // Only 0x20 and 0x08000000 survive; 0x20 uploads level 0 alone.
    Texture* single = brixLoadTexture(path, nullptr, nullptr, brixMakeVec3(2, -1, 3), 0xFFFFFFFFu);
    EXPECT_EQ(single->unitFlags, 0x08000020u);
    EXPECT_EQ(single->scaleS, 0.5859375f * 2);
    EXPECT_EQ(single->scaleT, -0.78125f);
    EXPECT_EQ(single->scaleR, 3.0f);
    int w, h;
    readTexture(single->glName, 1, &w, &h);
    EXPECT_EQ(w, 0) << "no mip levels with 0x20";

    // Flag 0x40 is dropped from unitFlags, and mip levels are still built, with level 1 at half of
    // 512 x 256.
    Texture* mipped = brixLoadTexture(path, nullptr, nullptr, brixMakeVec3(1, 1, 1), 0x40);
    EXPECT_EQ(mipped->unitFlags, 0u);
    readTexture(mipped->glName, 1, &w, &h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
}

TEST_F(JpegTest, OnePixelWideImageKeepsItsColumn) {
    // brixPow2Size(1) is 0; the texture still needs its one column.
    std::string path = writeJpeg("column_1x8.jpg", 1, 8, 3, [](int, int y, unsigned char* px) {
        px[0] = px[1] = px[2] = (unsigned char)(y * 32);
    });
    Texture* t = brixLoadTexture(path.c_str(), nullptr, nullptr, brixMakeVec3(1, 1, 1), 0);
    EXPECT_EQ(t->width, 1);
    EXPECT_EQ(t->height, 8);
    EXPECT_EQ(t->scaleS, 1.0f);
    int w, h;
    std::vector<unsigned char> texels = readTexture(t->glName, 0, &w, &h);
    ASSERT_EQ(w, 1);
    EXPECT_NEAR(texels[7 * 4], 224, 8);
}

// Fatal paths run in a re-executed child, away from this process's GL threads.
class JpegDeathTest : public JpegTest {
  protected:
    void SetUp() override {
        // The threadsafe style runs each death test in a fresh run of the test binary instead of a
        // plain fork.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        JpegTest::SetUp();
    }
};

// With neither a colour nor an alpha path, the loader exits 1 with this message.
TEST_F(JpegDeathTest, NoPathAtAllIsFatal) {
    EXPECT_EXIT(brixLoadTexture(nullptr, nullptr, nullptr, brixMakeVec3(1, 1, 1), 0),
                testing::ExitedWithCode(1), "error: stoopid");
}

// Four broken inputs are tested: half of a good file, a file with bytes changed, a header that is
// not JPEG, and a one-component greyscale JPEG. Each exits 1 with "error decoding", the file name
// and the reason.
TEST_F(JpegDeathTest, BrokenFilesAreFatalNamingTheAsset) {
    std::vector<unsigned char> good = readBytes(gradientJpeg());
    ASSERT_GT(good.size(), 1000u);
    std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<unsigned char> garbage(good.begin(), good.end());
    // Every seventh byte from offset 600 is XORed with 0x5a, and the last two bytes are left as
    // written.
    for (size_t i = 600; i < garbage.size() - 2; i += 7)
        garbage[i] ^= 0x5a;
    std::vector<unsigned char> notJpeg = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    std::string grey =
        writeJpeg("grey.jpg", 16, 16, 1, [](int x, int, unsigned char* px) { px[0] = x * 16; });
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {writeBytes("truncated.jpg", truncated), "truncated.jpg: .*JPEG"},
        {writeBytes("garbage.jpg", garbage), "garbage.jpg: "},
        {writeBytes("notjpeg.jpg", notJpeg), "notjpeg.jpg: Not a JPEG file"},
        {grey, "grey.jpg: 1 colour components, expected 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto decode = [&] {
            int w = 0;
            int h = 0;
            brixDecodeJpeg(c.path.c_str(), &w, &h);
        };
        EXPECT_EXIT(decode(), testing::ExitedWithCode(1), "error decoding .*" + c.message);
    }
}

// The sides in the frame header of a small JPEG replaced: nothing but the header says so.
std::string forgedJpeg(const std::string& name, unsigned width, unsigned height) {
    std::vector<unsigned char> bytes =
        readBytes(writeJpeg("forge_base.jpg", 16, 16, 3, gradient, 50));
    for (size_t i = 0; i + 8 < bytes.size(); i++) {
        // In a baseline start-of-frame segment, a two-byte length and a one-byte precision come
        // after the marker, then height and width as big-endian 16-bit values, so i + 5 to i + 8
        // hold them. Only the first such marker is patched.
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // start of frame: length, precision,
            bytes[i + 5] = (unsigned char)(height >> 8); // height, width
            bytes[i + 6] = (unsigned char)height;
            bytes[i + 7] = (unsigned char)(width >> 8);
            bytes[i + 8] = (unsigned char)width;
            break;
        }
    }
    return writeBytes(name, bytes);
}

// A 65500 x 65500 header and a header one over GL_MAX_TEXTURE_SIZE on either side each fail.
// brixLoadTexture and brixDecodeJpeg give the same message, naming the header's sides and the GL
// limit.
TEST_F(JpegDeathTest, SidesLargerThanAnyTextureAreRefusedBeforeAllocating) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    ASSERT_GT(maxSide, 0);
    const unsigned over = (unsigned)maxSide + 1;
    struct Case {
        unsigned width, height;
    } cases[] = {{65500, 65500}, {over, 16}, {16, over}};
    for (const Case& c : cases) {
        std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        SCOPED_TRACE(size);
        std::string path = forgedJpeg("forged.jpg", c.width, c.height);
        std::string message = "error loading .*forged.jpg: " + size +
                              " is larger than the largest texture side " + std::to_string(maxSide);
        EXPECT_EXIT(brixLoadTexture(path.c_str(), nullptr, nullptr, brixMakeVec3(1, 1, 1), 0),
                    testing::ExitedWithCode(1), message);
        auto decode = [&] {
            int w = 0;
            int h = 0;
            brixDecodeJpeg(path.c_str(), &w, &h);
        };
        EXPECT_EXIT(decode(), testing::ExitedWithCode(1), message);
    }
}

TEST_F(JpegDeathTest, AlphaImageOfAnotherSizeIsFatal) {
    // 64 x 32 against the 300 x 200 colour image, and the message gives both sizes.
    std::string small = writeJpeg("small.jpg", 64, 32, 3, gradient);
    EXPECT_EXIT(
        brixLoadTexture(gradientJpeg().c_str(), small.c_str(), nullptr, brixMakeVec3(1, 1, 1), 0),
        testing::ExitedWithCode(1),
        "gradient_300x200.jpg: alpha image .*small.jpg is 64 x 32, colour image 300 x 200");
}

} // namespace
