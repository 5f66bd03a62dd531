/*
 * Tests of the OpenGL extension checks. brixExtensionListHas is tried on whole and partial
 * entries. brixCheckExtensions runs once on the real Mesa context, then on answers faked through
 * fake_driver, where the test program's own glGetString and glGetIntegerv report a chosen
 * extension string or unit count. Checks that end the program run as threadsafe death tests, so
 * each fatal case runs in a child process and its fake answers and exit stay out of the parent.
 * AdapterChecks makes a context before each test and restores the real answers after it.
 */
#include "app/extensions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app.h"
#include "core/error.h"
#include "render/glerror.h"
#include "app/window.h"
#include "render/glext.h"
#include "fake_driver.h"
#include "render/gl.h"
#include "support/gl_context.h"
#include "core/math.h"

namespace {

// A name counts only when it fills a whole space-separated entry. A longer entry, a shorter one,
// or one glued to its neighbour gives 0, and so do a null list, a null name and an empty name.
TEST(ExtensionList, NamesMatchWholeEntriesOnly) {
    struct Case {
        const char* list;
        const char* name;
        int expected;
    } cases[] = {
        {"GL_ARB_multitexture GL_EXT_x", "GL_ARB_multitexture", 1},
        {"GL_EXT_x GL_ARB_multitexture", "GL_ARB_multitexture", 1},
        {"GL_EXT_x GL_ARB_multitexture ", "GL_ARB_multitexture", 1},
        {"GL_EXT_x GL_ARB_multitexture_more GL_EXT_y", "GL_ARB_multitexture", 0},
        {"GL_EXT_x GL_ARB_multitexture_more", "GL_ARB_multitexture", 0},
        {"GL_EXT_x GL_ARB_multitextur", "GL_ARB_multitexture", 0},
        {"GL_EXT_xGL_ARB_multitexture", "GL_ARB_multitexture", 0},
        {"GL_ARB_multitexture", "GL_ARB_multitexture", 1},
        {"", "GL_ARB_multitexture", 0},
        {nullptr, "GL_ARB_multitexture", 0},
        {"GL_EXT_x", nullptr, 0},
        {"GL_EXT_x  GL_EXT_y", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "list \"" << (c.list ? c.list : "(null)")
                                          << "\" name \"" << (c.name ? c.name : "(null)") << "\"");
        EXPECT_EQ(brixExtensionListHas(c.list, c.name), c.expected);
    }
}

TEST(Extensions, ChecksPassOnMesaWithoutWarningsOrWindowChange) {
    ASSERT_TRUE(testOpenGL(640, 480));
    EXPECT_EQ(brixHasExtension("GL_ARB_multitexture"), 1);
    // A prefix of a supported name is not enough.
    EXPECT_EQ(brixHasExtension("GL_ARB_multi"), 0);
    SysWindow* window = mainWindow;
    fsaaEnabled = 0;
    // npotSupported is set to 1 so the test can see the check clear it.
    npotSupported = 1;
    testing::internal::CaptureStderr();
    brixCheckExtensions();
    // With every extension present and FSAA off, nothing is written to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dot3Supported, 1);
    EXPECT_EQ(npotSupported, 0);
    EXPECT_EQ(cubeMapSupported, 0);
    EXPECT_NE(brixglMultiTexCoord2fARB, nullptr);
    EXPECT_NE(brixglActiveTextureARB, nullptr);
    EXPECT_NE(brixglClientActiveTextureARB, nullptr);
    // With FSAA off, no multisample window is made and the main window stays.
    EXPECT_EQ(mainWindow, window);
    EXPECT_EQ(msWindow, nullptr);
}

// Mesa reads the override once, at its first context: the case needs a fresh process,
// which the threadsafe death-test style gives (the child re-runs only this test).
class MesaOverride : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MesaOverride, MissingMultitextureIsFatal) {
    EXPECT_EXIT(
        {
            setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_multitexture", 1);
            if (!testOpenGL(640, 480)) exit(2);
            brixCheckExtensions();
            exit(0);
        },
        ::testing::ExitedWithCode(FATAL_EXIT_CODE),
        "Your display adapter does not support the required extension GL_ARB_multitexture!");
}

// The other adapters are played by the fake driver answers (Mesa cannot switch these
// extensions off one by one).
class AdapterChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(testOpenGL(640, 480));
        // FSAA starts off in each test, so the multisample warning appears only where a test turns
        // FSAA on.
        fsaaEnabled = 0;
    }
    void TearDown() override {
        // A null string and 0 units give the real driver's answers back to later tests.
        fakeExtensions(nullptr);
        fakeTextureUnits(0);
        fsaaEnabled = 0;
    }
    // Runs the checks and returns what they wrote to stderr.
    static std::string check() {
        testing::internal::CaptureStderr();
        brixCheckExtensions();
        return testing::internal::GetCapturedStderr();
    }
};

// These four extensions give a clean check; the unit count is faked only where a case asks for it.
const char* const allNeeded = "GL_ARB_multitexture GL_ARB_texture_env_combine "
                              "GL_ARB_texture_env_dot3 GL_ARB_multisample";

TEST_F(AdapterChecks, MissingEssentialsAreFatal) {
    struct Case {
        const char* extensions;
        int units;
        // The first case lists GL_ARB_multitexture_plus, which does not count as
        // GL_ARB_multitexture. The second lacks GL_ARB_texture_env_combine, and its expected
        // message keeps two spaces. The third has every extension but only 2 units.
        const char* message;
    } cases[] = {
        {"GL_ARB_multitexture_plus GL_ARB_texture_env_combine", 8,
         "Your display adapter does not support the required extension GL_ARB_multitexture!"},
        {"GL_ARB_multitexture GL_ARB_texture_env_dot3", 8,
         "Your display adapter does not support the required extension  "
         "GL_ARB_texture_env_combine!"},
        {allNeeded, 2, "Your display adapter has only 2 multitexturing units, and 4 is needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(
            {
                fakeExtensions(c.extensions);
                fakeTextureUnits(c.units);
                brixCheckExtensions();
                exit(0);
            },
            ::testing::ExitedWithCode(FATAL_EXIT_CODE), c.message);
    }
}

TEST_F(AdapterChecks, FourUnitsAndNoExtrasAreEnoughWithWarnings) {
    // The trailing space still leaves both names as whole entries. Dot3 and multisample are
    // missing, but they only draw warnings.
    fakeExtensions("GL_ARB_texture_env_combine GL_ARB_multitexture ");
    fakeTextureUnits(4);
    fsaaEnabled = 1;
    SysWindow* window = mainWindow;
    std::string warnings = check();
    EXPECT_NE(warnings.find("Your display adapter does not support GL_ARB_texture_env_dot3, "
                            "turning off all DOT3-effects"),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("Your display adapter does not support GL_ARB_multisample, FSAA "
                            "is disabled"),
              std::string::npos)
        << warnings;
    EXPECT_EQ(dot3Supported, 0);
    // The missing multisample extension turns FSAA off.
    EXPECT_EQ(fsaaEnabled, 0);
    EXPECT_EQ(mainWindow, window) << "the show goes on in the first window";
    EXPECT_NE(brixglActiveTextureARB, nullptr);
}

TEST_F(AdapterChecks, NonPowerOfTwoSupportChangesNothing) {
    std::string extensions = std::string(allNeeded) + " GL_ARB_texture_non_power_of_two";
    fakeExtensions(extensions.c_str());
    npotSupported = 1;
    EXPECT_EQ(check(), "");
    // npotSupported ends at 0 even when the driver lists GL_ARB_texture_non_power_of_two, and
    // sizes still round up to a power of two: 640 gives 1024.
    EXPECT_EQ(npotSupported, 0);
    EXPECT_EQ(brixPow2Size(640), 1024);
}

// The main loop's check after every frame: a GL error ends the program with its name.
TEST(FrameErrors, GlErrorInAFrameIsFatalWithItsName) {
    // The style is set before EXPECT_EXIT, so the child makes its own context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!testOpenGL(640, 480)) exit(2);
            glEnable(0x1234);
            brixCheckGLError();
            exit(0);
        },
        ::testing::ExitedWithCode(FATAL_EXIT_CODE), "GL_INVALID_ENUM");
}

} // namespace
