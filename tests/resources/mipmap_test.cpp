#include <gtest/gtest.h>

#include <vector>

#include "fixtures.h"
#include "gl_context.h"
#include "resources/mipmap.h"

namespace {

using MipmapTest = GLTest;

struct Level {
    int width, height;
    std::vector<unsigned char> texels;
    const unsigned char* at(int row, int column) const {
        return &texels[((size_t)row * width + column) * 4];
    }
};

// Builds the chain for an image of one colour and reads every level back from GL.
std::vector<Level> buildAndRead(int width, int height, const unsigned char rgba[4]) {
    std::vector<unsigned char> pixels((size_t)width * height * 4);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = rgba[i % 4];
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    brixBuildMipmaps(width, height, pixels.data());
    std::vector<Level> levels;
    for (int level = 0;; level++) {
        Level l;
        l.texels = readTexture(name, level, &l.width, &l.height);
        if (!l.width) break;
        levels.push_back(l);
    }
    glDeleteTextures(1, &name);
    return levels;
}

void expectTexel(const Level& level, int row, int column, int r, int g, int b, int a) {
    const unsigned char* t = level.at(row, column);
    EXPECT_EQ((int)t[0], r) << level.width << "x" << level.height << " at " << row << "," << column;
    EXPECT_EQ((int)t[1], g) << level.width << "x" << level.height << " at " << row << "," << column;
    EXPECT_EQ((int)t[2], b) << level.width << "x" << level.height << " at " << row << "," << column;
    EXPECT_EQ((int)t[3], a) << level.width << "x" << level.height << " at " << row << "," << column;
}

TEST_F(MipmapTest, KernelIsSymmetricNormalisedWindowedSinc) {
    const unsigned char white[4] = {255, 255, 255, 255};
    buildAndRead(2, 2, white); // the kernel is made by every build
    const float expected[8] = {-0.000391f, 0.000587f,  0.012856f, 0.00405f,
                               -0.052123f, -0.041123f, 0.163413f, 0.412731f};
    float sum = 0;
    for (int e = 0; e < 16; e++)
        sum += mipKernel[e];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    for (int e = 0; e < 8; e++) {
        EXPECT_NEAR(mipKernel[e], expected[e], 1e-6f) << e;
        EXPECT_EQ(mipKernel[e], mipKernel[15 - e]) << e;
    }
}

TEST(BytesToLinear, SquaresColourOnlyAndHonoursStride) {
    const unsigned char in[8] = {255, 1, 128, 2, 0, 3, 51, 4};
    float out[4];
    brixBytesToLinear(out, in, 2, 4, 1);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[1], 0.252f, 0.0005f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_NEAR(out[3], 0.04f, 1e-6f);
    brixBytesToLinear(out, in, 2, 4, 0);
    EXPECT_NEAR(out[1], 128.0f / 255.0f, 1e-7f);
    EXPECT_NEAR(out[3], 0.2f, 1e-7f);
}

TEST_F(MipmapTest, WhiteSixteenDarkensTowardTheBorder) {
    const unsigned char white[4] = {255, 255, 255, 255};
    std::vector<Level> levels = buildAndRead(16, 16, white);
    ASSERT_EQ(levels.size(), 5u);
    const int sizes[5] = {16, 8, 4, 2, 1};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(levels[i].width, sizes[i]);
        EXPECT_EQ(levels[i].height, sizes[i]);
    }
    expectTexel(levels[0], 0, 0, 255, 255, 255, 255);

    const Level& l8 = levels[1];
    for (int r : {0, 7})
        for (int c : {0, 7})
            expectTexel(l8, r, c, 233, 233, 233, 213);
    for (int r : {3, 4})
        for (int c : {3, 4})
            expectTexel(l8, r, c, 255, 255, 255, 255);
    const int firstRow[8] = {233, 248, 242, 244, 244, 242, 248, 233};
    for (int c = 0; c < 8; c++) {
        EXPECT_EQ((int)l8.at(0, c)[0], firstRow[c]) << c;
        // The filter is separable and the image square: the first column matches.
        EXPECT_EQ((int)l8.at(c, 0)[0], firstRow[c]) << c;
    }

    for (int r : {0, 3})
        for (int c : {0, 3})
            expectTexel(levels[2], r, c, 225, 225, 225, 199);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 2; c++)
            expectTexel(levels[3], r, c, 232, 232, 232, 210);
    expectTexel(levels[4], 0, 0, 192, 192, 192, 143);

    // A picture of the chain, each level scaled up to 64 x 64, side by side.
    std::vector<unsigned char> sheet(64 * 5 * 64 * 4);
    for (int i = 0; i < 5; i++)
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                const unsigned char* t =
                    levels[i].at(y * levels[i].height / 64, x * levels[i].width / 64);
                unsigned char* d = &sheet[((size_t)(63 - y) * 320 + i * 64 + x) * 4];
                d[0] = t[0], d[1] = t[1], d[2] = t[2], d[3] = 255;
            }
    testWritePng("mipmap_white16.png", sheet.data(), 320, 64);
}

TEST_F(MipmapTest, ChainShapesAndFixedPoints) {
    struct Case {
        int width, height;
        unsigned char rgba[4];
        std::vector<std::pair<int, int>> sizes; // every level, level 0 first
    } cases[] = {
        // Zero stays zero all the way down (no bias, no NaN from the square root).
        {128,
         128,
         {0, 0, 0, 0},
         {{128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        // A single row is filtered along its length only.
        {4, 1, {10, 20, 30, 40}, {{4, 1}, {2, 1}, {1, 1}}},
        {1, 4, {10, 20, 30, 40}, {{1, 4}, {1, 2}, {1, 1}}},
        // The loop runs once even for 1 x 1; the round trip keeps every byte.
        {1, 1, {17, 128, 200, 99}, {{1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<Level> levels = buildAndRead(c.width, c.height, c.rgba);
        ASSERT_EQ(levels.size(), c.sizes.size());
        for (size_t i = 0; i < levels.size(); i++) {
            EXPECT_EQ(levels[i].width, c.sizes[i].first) << i;
            EXPECT_EQ(levels[i].height, c.sizes[i].second) << i;
        }
        if (c.rgba[3] == 0) {
            for (const Level& l : levels)
                for (unsigned char b : l.texels)
                    ASSERT_EQ(b, 0);
        }
        if (c.width == 1 && c.height == 1) expectTexel(levels[1], 0, 0, 17, 128, 200, 99);
    }
}

TEST_F(MipmapTest, OneDimensionalImagesKeepTheirColumnProfile) {
    // A 4 x 1 row and its 1 x 4 transpose must give the same values: the filter along
    // the single row is the same one that runs down the single column.
    const unsigned char grey[4] = {100, 150, 200, 250};
    std::vector<Level> row = buildAndRead(8, 1, grey);
    std::vector<Level> column = buildAndRead(1, 8, grey);
    ASSERT_EQ(row.size(), column.size());
    for (size_t i = 0; i < row.size(); i++)
        EXPECT_EQ(row[i].texels, column[i].texels) << i;
}

} // namespace
