#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devtools/overlay.h"
#include "gl_context.h"
#include "render/frame.h"
#include "render/gl.h"

namespace {

unsigned char canvasAt(const unsigned char* canvas, int x, int y) {
    return canvas[4 * (y * 128 + x)];
}

class Overlay : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testOpenGL());
        static bool ready = false;
        if (!ready) brixInitOverlay();
        ready = true;
        brixBeginFrame(&colorBlack);
    }
};

TEST_F(Overlay, AtlasHoldsTheFontAndPunctuationIsBlank) {
    // '1' (0x04C44400): row 1 is 0100, so only its second column is inked.
    int cellX = ('1' % 16) * 8, cellY = ('1' / 16) * 8;
    EXPECT_EQ(overlayAtlas[(cellY + 1) * 128 + cellX + 0], 0);
    EXPECT_EQ(overlayAtlas[(cellY + 1) * 128 + cellX + 1], 255);
    for (unsigned char c : {' ', ':', '.', '!'}) {
        for (int r = 0; r < 8; r++)
            for (int k = 0; k < 8; k++)
                EXPECT_EQ(overlayAtlas[((c / 16) * 8 + r) * 128 + (c % 16) * 8 + k], 0) << c;
    }
}

TEST_F(Overlay, LongLinesAndLateLinesAreClipped) {
    std::string thirty(30, 'M'); // 'M' inks its first and last of three columns
    brixOverlayPrint(thirty.c_str());
    // The 26th character (index 25) starts at x = 125 and shows three columns.
    EXPECT_EQ(canvasAt(textCanvas, 125, 1), 255);
    EXPECT_EQ(canvasAt(textCanvas, 127, 1), 255);
    for (int i = 1; i < 14; i++)
        brixOverlayPrint("M");
    EXPECT_EQ(textLineCount, 14);
    // The fifteenth line starts at y = 126: only its glyph rows 0 and 1 fit, and 'M'
    // inks row 1.
    brixOverlayPrint("M");
    EXPECT_EQ(canvasAt(textCanvas, 0, 127), 255);
    EXPECT_EQ(textLineCount, 15);
}

TEST_F(Overlay, ANewFrameStartsAtTheFirstLine) {
    brixOverlayPrint("M");
    brixOverlayPrint("M");
    int before = textLineCount;
    brixBeginFrame(nullptr);
    brixOverlayPrint("M");
    EXPECT_EQ(textLineCount, 1) << "after " << before << " lines in the frame before";
    EXPECT_EQ(canvasAt(textCanvas, 0, 10), 0) << "the frame before's second line is gone";
}

TEST_F(Overlay, StatsLinesShowTimeAndRow) {
    brixDrawStatsOverlay(3.75f, 0);
    EXPECT_EQ(statsLineCount, 6);
    // The first line must read exactly as this one prints, the last names the renderer.
    const size_t line = 128 * 9 * 4;
    unsigned char first[line], last[line];
    memcpy(first, statsCanvas, sizeof first);
    memcpy(last, (const unsigned char*)statsCanvas + 5 * line, sizeof last);
    brixBeginFrame(&colorBlack);
    brixOverlayPrint("time:  3.75  row:48");
    brixOverlayPrint("renderer:fixed");
    EXPECT_EQ(memcmp(first, textCanvas, sizeof first), 0);
    EXPECT_EQ(memcmp(last, (const unsigned char*)textCanvas + line, sizeof last), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A held picture is drawn once: a frame rate there would be that of the last frame before
// the hold, shown for as long as it lasts.
TEST_F(Overlay, AHeldPictureSaysHeldInPlaceOfTheFrameRate) {
    const size_t line = 128 * 9 * 4;
    unsigned char rates[2][line];
    for (int held = 0; held < 2; held++) {
        brixBeginFrame(&colorBlack);
        brixDrawStatsOverlay(3.75f, held);
        memcpy(rates[held], (const unsigned char*)statsCanvas + line, line);
    }
    brixBeginFrame(&colorBlack);
    brixOverlayPrint("fps: held");
    EXPECT_EQ(memcmp(rates[1], textCanvas, line), 0);
    EXPECT_NE(memcmp(rates[0], textCanvas, line), 0);
}

TEST_F(Overlay, UploadKeepsTheCanvasForLaterFrames) {
    brixOverlayPrint("KEEP");
    unsigned char before[sizeof textCanvas];
    memcpy(before, textCanvas, sizeof before);
    brixDrawTextOverlay();
    EXPECT_EQ(memcmp(before, textCanvas, sizeof before), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
