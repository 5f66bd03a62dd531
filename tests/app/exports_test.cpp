/*
 * Tests of what the program writes and how it ends: the tick table and the camera path as C source
 * fragments, the Escape key, window destruction, the music callback's end notice, frame captures
 * as BMP files, fatal errors and GL error names. Tests that write files use the InTempDir fixture,
 * which runs each one in a fresh directory under /tmp and deletes that directory afterwards. The
 * globals the exports read, such as tickCount and cameraKeyCount, are shared by all tests in the
 * program, so each test that sets them puts them back to 0.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/error.h"
#include "render/glerror.h"
#include "app/window.h"
#include "app/winproc.h"
#include "gl_context.h"
#include "render/gl.h"

namespace {

std::string readFile(const char* path) {
    FILE* f = fopen(path, "rb");
    // The text "<missing>" stands for an absent file, so a test can assert that nothing was
    // written.
    if (!f) return "<missing>";
    std::string s;
    int c;
    while ((c = fgetc(f)) != EOF)
        s += (char)c;
    fclose(f);
    return s;
}

class InTempDir : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so tmpl then holds the new directory's name.
        char tmpl[] = "/tmp/brix_exports_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // getcwd returns its buffer on success, so this comparison checks that the call worked.
        ASSERT_EQ(getcwd(oldDir, sizeof oldDir), oldDir);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        // The old directory is restored before the removal, so the process is not left inside a
        // deleted directory.
        ASSERT_EQ(chdir(oldDir), 0);
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    std::string dir;
    char oldDir[4096];
};

using Exports = InTempDir;

TEST_F(Exports, TicksAsSourceFragment) {
    // Each tick is written as a multiple of 64 plus the remainder: 70 becomes 64*1 + 6 and 130
    // becomes 64*2 + 2.
    ticktable[0] = 70;
    ticktable[1] = 130;
    tickCount = 2;
    brixWriteTicks();
    EXPECT_EQ(readFile("ticks.inc"), "static int ticktable[]={\n 64*1 + 6,\n 64*2 + 2,\n};\n");
    tickCount = 0;
}

TEST_F(Exports, CameraPathAsSourceFragment) {
    camera[0] = Splinept{0, 1.5f, -2.0f, 0.25f};
    cameraKeyCount = 1;
    brixWritePath();
    EXPECT_EQ(readFile("path.inc"), "static Splinept camera[]={\n"
                                    "  {0,       1.5000000,      -2.0000000,       0.2500000},\n"
                                    "};\n");
    cameraKeyCount = 0;
}

TEST_F(Exports, EscapeEndsTheShowAndWritesTicksOnlyWhenRecorded) {
    int before = quitCounter;
    brixWindowProc(nullptr, SYS_WM_KEYDOWN, SYS_VK_ESCAPE, 0);
    EXPECT_EQ(quitCounter, before + 1);
    // With tickCount at 0, as the export tests leave it, Escape still counts a quit but writes no
    // file.
    EXPECT_EQ(readFile("ticks.inc"), "<missing>");

    ticktable[0] = 64;
    tickCount = 1;
    brixWindowProc(nullptr, SYS_WM_KEYDOWN, SYS_VK_ESCAPE, 0);
    EXPECT_EQ(quitCounter, before + 2);
    EXPECT_EQ(readFile("ticks.inc"), "static int ticktable[]={\n 64*1 + 0,\n};\n");
    tickCount = 0;
}

TEST(WindowProc, DestroyPostsQuitUnlessRecreating) {
    SysMessage msg;
    // The queue is drained first, so the only message seen is one posted by the destroy.
    while (sysPeekMessage(&msg)) {
    }
    recreatingWindow = 1;
    brixWindowProc(nullptr, SYS_WM_DESTROY, 0, 0);
    EXPECT_EQ(sysPeekMessage(&msg), 0);
    recreatingWindow = 0;
    brixWindowProc(nullptr, SYS_WM_DESTROY, 0, 0);
    ASSERT_EQ(sysPeekMessage(&msg), 1);
    EXPECT_EQ(msg.message, (unsigned)SYS_WM_QUIT);
}

TEST(MusicCallback, OnlyTheEndNotificationEndsTheShow) {
    int before = quitCounter;
    int sync = 0;
    // A call with a sync pointer and 4 returns 1 without counting a quit; only the call with null
    // and 0 counts one.
    EXPECT_EQ(brixMusicCallback(nullptr, &sync, 4, 0), 1);
    EXPECT_EQ(quitCounter, before);
    EXPECT_EQ(brixMusicCallback(nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(quitCounter, before + 1);
}

TEST_F(Exports, CaptureWritesBottomUpBgrBmp) {
    ASSERT_TRUE(testOpenGL());
    int savedW = screenWidth, savedH = screenHeight;
    screenWidth = 5; // 15 bytes of pixels per row, padded to 16
    screenHeight = 2;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f); // red everywhere
    glClear(GL_COLOR_BUFFER_BIT);
    captureCounter = 0;
    brixCaptureFrame();
    brixCaptureFrame();
    screenWidth = savedW;
    screenHeight = savedH;

    std::string bmp = readFile("tuk00000.bmp");
    // Each 5-pixel row takes 15 bytes padded to 16, so the two rows take 32 bytes after the
    // 54-byte header, 86 bytes in all.
    ASSERT_EQ(bmp.size(), 54u + 32u);
    auto u32 = [&](int at) {
        return (uint32_t)(unsigned char)bmp[at] | (uint32_t)(unsigned char)bmp[at + 1] << 8 |
               (uint32_t)(unsigned char)bmp[at + 2] << 16 |
               (uint32_t)(unsigned char)bmp[at + 3] << 24;
    };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The file header holds the file size at byte 2 and the pixel offset at byte 10. The 40-byte
    // info header follows, with the width, height, bit depth and image size.
    EXPECT_EQ(u32(2), 86u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 5u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(u32(28) & 0xFFFF, 24u);
    EXPECT_EQ(u32(34), 32u);
    // Blue, green, red.
    EXPECT_EQ((unsigned char)bmp[54], 0);
    EXPECT_EQ((unsigned char)bmp[56], 255);
    EXPECT_NE(readFile("tuk00001.bmp"), "<missing>");
    EXPECT_EQ(captureCounter, 2);
}

TEST(Errors, FatalShowsTheTextAndExitsNonZero) {
    EXPECT_EXIT(brixFatal("Error occured while creating a window!"), testing::ExitedWithCode(1),
                "SORVEN 02: error: Error occured while creating a window!");
    // Formatting "%s!" with 9000 characters keeps only the first 7999 x, and the "!" is lost.
    std::string longText(9000, 'x');
    // Formatting is cut at 7999 characters.
    EXPECT_EXIT(brixFatalf("%s!", longText.c_str()), testing::ExitedWithCode(1),
                "error: x{7999}\n");
}

TEST(Errors, GLErrorNames) {
    struct Case {
        unsigned value;
        const char* name;
    } cases[] = {{0x0500, "GL_INVALID_ENUM"},      {0x0501, "GL_INVALID_VALUE"},
                 {0x0502, "GL_INVALID_OPERATION"}, {0x0503, "GL_STACK_OVERFLOW"},
                 {0x0504, "GL_STACK_UNDERFLOW"},   {0x0505, "GL_OUT_OF_MEMORY"},
                 {0x0506, "UNKNOWN GL_ERROR"}};
    for (const Case& c : cases)
        EXPECT_STREQ(brixGLErrorName(c.value), c.name);
}

TEST(Errors, GLErrorInAFrameIsFatalWithItsName) {
    ASSERT_TRUE(testOpenGL());
    EXPECT_EXIT(
        {
            glEnable(0xFFFF); // not an enable cap
            brixCheckGLError();
        },
        testing::ExitedWithCode(1), "GL_INVALID_ENUM");
}

TEST(Display, RestoreIsSafeWithoutAnyWindow) {
    // Both calls must return even though no window was made. The exit(0) is needed because
    // EXPECT_EXIT expects the block to end the process.
    EXPECT_EXIT(
        {
            brixRestoreDisplay();
            brixRestoreDisplay();
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
