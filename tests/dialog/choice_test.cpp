// What "Run" stores.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/dialog.h"

TEST(DialogChoice, AspectCodeGivesRatioAndFactor) {
    struct Case {
        int code;
        float ratio, factor;
    } cases[] = {{0, 4.0f / 3.0f, 0.75f}, {1, 1.6f, 0.9f}, {2, 16.0f / 9.0f, 1.0f}};
    for (const Case& c : cases) {
        brixDialogStoreChoice(1, 0, 1, 3, c.code);
        EXPECT_FLOAT_EQ(aspectRatio, c.ratio) << "code " << c.code;
        EXPECT_FLOAT_EQ(aspectFactor, c.factor) << "code " << c.code;
    }
}

TEST(DialogChoice, StoresTheOptionsAndTheModeIndex) {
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
    EXPECT_EXIT(brixDialogStoreChoice(1, 0, 1, 0, 3), testing::ExitedWithCode(1),
                "SORVEN 02: error: Error 9218");
}
