#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fixtures.h"
#include "resources/boxfilter.h"

namespace {

using BoxFilterTest = GLTest;

std::vector<std::vector<unsigned char>> readChain(GLuint name) {
    std::vector<std::vector<unsigned char>> levels;
    for (int level = 0;; level++) {
        int w, h;
        std::vector<unsigned char> texels = readTexture(name, level, &w, &h);
        if (!w) break;
        levels.push_back(texels);
    }
    return levels;
}

// The JPEG textures must look exactly as they would with GLU's chain: every level, byte
// for byte, for square, wide, tall and one-texel-thin images of random bytes.
TEST_F(BoxFilterTest, SameChainAsGluBuild2DMipmaps) {
    const int shapes[][2] = {{64, 64}, {128, 32}, {16, 64}, {32, 1}, {1, 16}, {2, 2}, {1, 1}};
    unsigned seed = 1;
    for (const auto& shape : shapes) {
        const int w = shape[0], h = shape[1];
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::vector<unsigned char> pixels((size_t)w * h * 4);
        for (unsigned char& b : pixels)
            b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 24);

        GLuint names[2];
        glGenTextures(2, names);
        glBindTexture(GL_TEXTURE_2D, names[0]);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, names[1]);
        brixBuildBoxMipmaps(w, h, pixels.data());

        std::vector<std::vector<unsigned char>> glu = readChain(names[0]);
        std::vector<std::vector<unsigned char>> ours = readChain(names[1]);
        ASSERT_EQ(ours.size(), glu.size());
        for (size_t level = 0; level < glu.size(); level++)
            EXPECT_EQ(ours[level], glu[level]) << "level " << level;

        // Level 0 given in bands of rows, as the JPEG loader gives it: bands of 6 leave
        // a shorter last band (64 and 32 rows) or only one band (2 rows).
        if (w > 1 && h > 1) {
            GLuint streamed;
            glGenTextures(1, &streamed);
            glBindTexture(GL_TEXTURE_2D, streamed);
            BoxMipmapStream chain;
            brixBeginBoxMipmaps(&chain, w, h);
            for (int row = 0; row < h; row += 6)
                brixBoxMipmapRows(&chain, &pixels[(size_t)row * w * 4], std::min(6, h - row));
            brixEndBoxMipmaps(&chain);
            std::vector<std::vector<unsigned char>> bands = readChain(streamed);
            ASSERT_EQ(bands.size(), glu.size());
            for (size_t level = 0; level < glu.size(); level++)
                EXPECT_EQ(bands[level], glu[level]) << "streamed, level " << level;
            glDeleteTextures(1, &streamed);
        }
        glDeleteTextures(2, names);
    }
}

} // namespace
