// What "Run" stores.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/dialog.h"

// Each code fixes the ratio and its factor relative to 16:9. For example, (4/3)/(16/9) = 0.75 and
// 1.6/(16/9) = 0.9.
TEST(DialogChoice, AspectCodeGivesRatioAndFactor) {
    struct Case {
        int code;
        float ratio, factor;
    } cases[] = {{0, 4.0f / 3.0f, 0.75f}, {1, 1.6f, 0.9f}, {2, 16.0f / 9.0f, 1.0f}};
    for (const Case& c : cases) {
        // The other arguments stay fixed, so only the aspect code changes between cases.
        brixDialogStoreChoice(1, 0, 1, 3, c.code);
        EXPECT_FLOAT_EQ(aspectRatio, c.ratio) << "code " << c.code;
        EXPECT_FLOAT_EQ(aspectFactor, c.factor) << "code " << c.code;
    }
}

TEST(DialogChoice, StoresTheOptionsAndTheModeIndex) {
    // The argument order is full screen, loop music, FSAA, mode index, aspect code.
    brixDialogStoreChoice(1, 0, 1, 5, 0); // the defaults, with mode 5 chosen
    EXPECT_EQ(fullScreen, 1);
    EXPECT_EQ(loopMusic, 0);
    EXPECT_EQ(fsaaEnabled, 1);
    EXPECT_EQ(displayModeIndex, 5);
    brixDialogStoreChoice(0, 1, 0, 0, 1);
    EXPECT_EQ(fullScreen, 0);
    EXPECT_EQ(loopMusic, 1);
    EXPECT_EQ(fsaaEnabled, 0);
    EXPECT_EQ(displayModeIndex, 0);
}

TEST(DialogChoiceDeathTest, UnknownAspectCodeIsFatal) {
    // Code 3 lies outside the three known ratios and ends the process with code 1.
    EXPECT_EXIT(brixDialogStoreChoice(1, 0, 1, 0, 3), testing::ExitedWithCode(1),
                "SORVEN 02: error: Error 9218");
}

// The result is plain width over height, not snapped to one of the three codes. For example,
// 1000x200 gives 5.
TEST(DialogChoice, WindowAspectIsTheWindowsOwnShape) {
    struct Case {
        int width, height;
        float aspect;
    } cases[] = {{640, 360, 16.0f / 9.0f},
                 {640, 480, 4.0f / 3.0f},
                 {800, 500, 1.6f},
                 {500, 500, 1.0f},
                 {1000, 200, 5.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(brixWindowAspect(c.width, c.height), c.aspect)
            << c.width << "x" << c.height;
}

// A desktop maps to the code whose ratio is nearest. 1280x1024 (1.25) gives 4:3, 1366x768 (about
// 1.78) gives 16:9, and even 2560x1080 gives 16:9, the widest code. A 0x0 desktop gives code 0.
TEST(DialogChoice, NearestAspectOfTheDesktop) {
    struct Case {
        int width, height, code;
    } cases[] = {{1024, 768, 0},  {1280, 1024, 0}, {1680, 1050, 1}, {1920, 1200, 1},
                 {1920, 1080, 2}, {2560, 1080, 2}, {1366, 768, 2},  {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(brixNearestAspect(c.width, c.height), c.code) << c.width << "x" << c.height;
}
