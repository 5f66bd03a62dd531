// Which display modes the setup dialog offers, their texts, and which one it preselects.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "app/dialog.h"

namespace {

struct FakeMode {
    int width, height, bitsPerPixel, refreshRate;
};

// The mode source the dialog enumerates; each test sets the list and the desktop's mode.
std::vector<FakeMode> fakeModes;
FakeMode fakeDesktop;

int fakeSource(int index, SysDisplayMode* mode) {
    if (index >= (int)fakeModes.size()) return 0;
    const FakeMode& m = index < 0 ? fakeDesktop : fakeModes[index];
    snprintf(mode->deviceName, sizeof mode->deviceName, "DISPLAY1");
    mode->width = m.width;
    mode->height = m.height;
    mode->bitsPerPixel = m.bitsPerPixel;
    mode->refreshRate = m.refreshRate;
    return 1;
}

std::vector<int> listedIndices(const std::vector<DialogMode>& modes) {
    std::vector<int> out;
    for (const DialogMode& m : modes)
        out.push_back(m.index);
    return out;
}

} // namespace

TEST(DialogModes, FilterKeepsWideDeepModesUpTo768LinesAndTheDesktops) {
    const SysDisplayMode desktop = {"DISPLAY1", 1920, 1080, 32, 60};
    struct Case {
        FakeMode mode;
        bool listed;
    } cases[] = {
        {{640, 480, 32, 60}, true},    {{639, 480, 32, 60}, false},   // narrower than 640
        {{320, 200, 32, 70}, false},   {{800, 600, 16, 60}, false},   // 16 bpp
        {{800, 600, 24, 60}, false},   {{1024, 768, 32, 0}, true},    // refresh unknown is fine
        {{1366, 768, 32, 60}, true},   {{1280, 769, 32, 60}, false},  // taller than 768
        {{1280, 1024, 32, 60}, false}, {{1920, 1080, 32, 60}, true},  // the desktop's own
        {{1920, 1080, 32, 50}, false}, {{1920, 1080, 16, 60}, false}, // other rate, depth
    };
    for (const Case& c : cases) {
        SysDisplayMode mode = {"DISPLAY1", c.mode.width, c.mode.height, c.mode.bitsPerPixel,
                               c.mode.refreshRate};
        EXPECT_EQ(brixDialogModeListed(&mode, &desktop), c.listed ? 1 : 0)
            << c.mode.width << " x " << c.mode.height << ", " << c.mode.bitsPerPixel << " bpp "
            << c.mode.refreshRate << " Hz";
    }
    // A desktop too narrow or too shallow is not offered either.
    const SysDisplayMode shallow = {"DISPLAY1", 1920, 1080, 16, 60};
    EXPECT_EQ(brixDialogModeListed(&shallow, &shallow), 0);
}

TEST(DialogModes, ListsInEnumerationOrderAndSelectsTheLast640x480) {
    fakeModes = {
        {320, 200, 32, 60},   // 0 too narrow
        {640, 480, 16, 60},   // 1 16 bpp: never offered, never selected
        {640, 480, 32, 60},   // 2
        {640, 480, 32, 72},   // 3
        {800, 600, 32, 60},   // 4
        {640, 480, 32, 85},   // 5 the last 640 x 480: selected
        {1280, 1024, 32, 60}, // 6 too tall
        {1366, 768, 32, 60},  // 7 the desktop's
    };
    fakeDesktop = {1366, 768, 32, 60};
    std::vector<DialogMode> modes;
    int selected = brixDialogListModes(fakeSource, 0, 0, &modes);
    EXPECT_EQ(listedIndices(modes), (std::vector<int>{2, 3, 4, 5, 7}));
    ASSERT_EQ(selected, 3);
    EXPECT_EQ(modes[selected].index, 5);
    EXPECT_STREQ(modes[0].text, "DISPLAY1: 640 x 480, 32 bpp 60 Hz");
    EXPECT_STREQ(modes[4].text, "DISPLAY1: 1366 x 768, 32 bpp 60 Hz");
}

TEST(DialogModes, WithoutA640x480TheDesktopsModeIsSelected) {
    // What a virtual X server offers: its one screen-sized mode, with no refresh rate.
    fakeModes = {{1024, 768, 32, 0}};
    fakeDesktop = {1024, 768, 32, 0};
    std::vector<DialogMode> modes;
    EXPECT_EQ(brixDialogListModes(fakeSource, 0, 0, &modes), 0);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_STREQ(modes[0].text, "DISPLAY1: 1024 x 768, 32 bpp"); // no "0 Hz"
    EXPECT_EQ(modes[0].index, 0);

    // A desktop taller than 768 lines is offered and selected among smaller modes.
    fakeModes = {
        {800, 600, 32, 60}, {1920, 1080, 32, 60}, {1024, 768, 32, 60}, {2560, 1440, 32, 60}};
    fakeDesktop = {1920, 1080, 32, 60};
    modes.clear();
    int selected = brixDialogListModes(fakeSource, 0, 0, &modes);
    EXPECT_EQ(listedIndices(modes), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(selected, 1);
}

TEST(DialogModes, DesktopModeMissingFromTheEnumerationIsAppended) {
    fakeModes = {{800, 600, 32, 60}};
    fakeDesktop = {1920, 1200, 32, 0};
    std::vector<DialogMode> modes;
    int selected = brixDialogListModes(fakeSource, 0, 0, &modes);
    EXPECT_EQ(listedIndices(modes), (std::vector<int>{0, -1})); // -1: the current settings
    EXPECT_EQ(selected, 1);
    EXPECT_STREQ(modes[1].text, "DISPLAY1: 1920 x 1200, 32 bpp");
}

TEST(DialogModes, RequestedSizeWinsWhenListed) {
    fakeModes = {{640, 480, 32, 60}, {800, 600, 32, 60}, {800, 600, 32, 75}, {1024, 768, 32, 60}};
    fakeDesktop = {1024, 768, 32, 60};
    struct Case {
        int width, height, selected;
    } cases[] = {
        {800, 600, 2},   // the last of that size
        {1024, 768, 3},  // the desktop's
        {1280, 1024, 0}, // not listed: the usual choice, 640 x 480
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<DialogMode> modes;
        EXPECT_EQ(brixDialogListModes(fakeSource, c.width, c.height, &modes), c.selected)
            << c.width << " x " << c.height;
    }
}

TEST(DialogModes, EmptyWhenNothingPassesTheFilter) {
    fakeModes = {{640, 480, 16, 60}, {1600, 1200, 32, 60}};
    fakeDesktop = {1600, 1200, 16, 60}; // a 16-bit desktop
    std::vector<DialogMode> modes;
    EXPECT_EQ(brixDialogListModes(fakeSource, 0, 0, &modes), -1);
    EXPECT_TRUE(modes.empty());
}
