#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "fixtures.h"
#include "gl_context.h"
#include "render/frame.h"
#include "resources/loading.h"

namespace {

using LoadingTest = GLTest;

// The bar's extent in the picture: white columns along the middle row and white rows
// along the first column, counted in the 640 x 480 test window.
struct Bar {
    int columns = 0, rows = 0, firstRow = -1;
    bool outsideBlack = true;
};

Bar measureBar() {
    std::vector<unsigned char> px = testReadPixels(0, 0, screenWidth, screenHeight);
    auto white = [&](int x, int y) {
        const unsigned char* p = &px[((size_t)y * screenWidth + x) * 4];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    Bar bar;
    int mid = screenHeight / 2;
    while (bar.columns < screenWidth && white(bar.columns, mid))
        bar.columns++;
    for (int y = 0; y < screenHeight; y++)
        if (white(0, y)) {
            if (bar.firstRow < 0) bar.firstRow = y;
            bar.rows++;
        }
    // Beyond the bar's right end and above and below it, nothing is drawn.
    for (int y = 0; y < screenHeight; y += 7)
        for (int x = 0; x < screenWidth; x += 5) {
            bool inBar = x < bar.columns && y >= bar.firstRow && y < bar.firstRow + bar.rows;
            if (!inBar && px[((size_t)y * screenWidth + x) * 4] != 0) bar.outsideBlack = false;
        }
    return bar;
}

TEST_F(LoadingTest, BarGrowsByOneStepOfTheGivenTotal) {
    ASSERT_EQ(screenWidth, 640);
    ASSERT_EQ(currentTarget, nullptr);
    int saved = loadingStep;
    // 4:3 in the test window: the 16:9 picture is the band of rows 60..419 (360 tall),
    // the bar 5 % of it (18 rows) centred in it. A total of 0 (no host count) draws an
    // empty bar rather than dividing by it.
    struct Case {
        int total, step, columns;
    } cases[] = {{33, 0, 0},    {33, 1, 19},  {33, 16, 310}, {33, 32, 620}, {33, 33, 640},
                 {33, 40, 640}, {10, 5, 320}, {10, 9, 576},  {0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " of " << c.total);
        loadingStep = c.step;
        brixLoadingStep(c.total);
        EXPECT_EQ(loadingStep, c.step + 1);
        Bar bar = measureBar();
        EXPECT_NEAR(bar.columns, c.columns, 1);
        if (c.columns > 0) {
            EXPECT_NEAR(bar.rows, 18, 1);
            EXPECT_NEAR(bar.firstRow, 231, 1);
        }
        EXPECT_TRUE(bar.outsideBlack);
        if (c.step == 16) {
            std::vector<unsigned char> px = testReadPixels(0, 0, 640, 480);
            for (size_t i = 3; i < px.size(); i += 4)
                px[i] = 255; // cleared alpha is 0
            testWritePng("loading_step16.png", px.data(), 640, 480);
        }
    }
    loadingStep = saved;
}

TEST_F(LoadingTest, DoesNothingOnceTheShowRuns) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    int saved = loadingStep;
    showStarted = 1;
    brixLoadingStep(33);
    showStarted = 0;
    EXPECT_EQ(loadingStep, saved);
    std::vector<unsigned char> px = testReadPixels(320, 240, 1, 1);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
}

} // namespace
