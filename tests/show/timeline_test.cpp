/*
 * Checks the show's timeline and camera functions against fixed cases, with no GL context.
 * showSceneAt is asked which scene plays for a time and a band-2 beat count, and what scene-local
 * time it writes back. Each scene's camera function is pinned at edge inputs where the expected
 * eye, target, field of view and far plane can be read off or worked out by hand.
 * twistheadOverlayImage is checked for the time windows in which it returns the logo or the
 * credits texture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "show/content.h"
#include "show/scenes.h"
#include "show/timeline.h"

namespace {

// Going by the table, N2 has no effect before t = 8: N2 = 500 still gives Twisthead. At t = 10 it
// picks the scene: 40 gives Treehand, 119 Woodhead, 120 Twirlface, 160 Aargh. Local time counts
// from 8 up to 27 (10 -> 2, 26.5 -> 18.5) and from 27 after that (27 -> 0, 31 -> 4).
TEST(Timeline, SceneByTimeAndBandTwoBeats) {
    struct Case {
        float t;
        int n2;
        SceneFunction scene;
        float local;
    } cases[] = {
        {0.0f, 0, sceneTwisthead, 0.0f},    {7.999f, 500, sceneTwisthead, 7.999f},
        {8.0f, 0, sceneAargh, 0.0f},        {8.0f, 39, sceneAargh, 0.0f},
        {10.0f, 40, sceneTreehand, 2.0f},   {10.0f, 119, sceneWoodhead, 2.0f},
        {10.0f, 120, sceneTwirlface, 2.0f}, {10.0f, 160, sceneAargh, 2.0f},
        {26.5f, 80, sceneWoodhead, 18.5f},  {27.0f, 120, sceneTwisthead, 0.0f},
        {31.0f, 0, sceneTwisthead, 4.0f},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes a case fail when showSceneAt leaves the local time unwritten,
        // instead of passing on a value left over from the previous case.
        float local = -1.0f;
        EXPECT_EQ(showSceneAt(c.t, c.n2, &local), c.scene) << "t=" << c.t << " N2=" << c.n2;
        EXPECT_FLOAT_EQ(local, c.local) << "t=" << c.t;
    }
}

// Compares component by component within 1e-5 and tags each failure with what.
void expectVec(const Vec3& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

TEST(SceneCameras, EdgeCases) {
    // The opening at its first moment: the camera starts one unit further out.
    Camera c = twistheadCamera(0.0f, 0.0f, 0.0f, 0.5f);
    expectVec(c.eye, 0.0f, 0.0f, -2.2f, "twisthead eye at a = 0");
    EXPECT_EQ(c.fov, 60.0f);
    EXPECT_EQ(c.target.x, 0.0f) << "no shake while band 1 is at or below 1";
    // Raising the third argument to 2.0, at a = b = 0.5, moves the target to x = 0.1.
    EXPECT_NEAR(twistheadCamera(0.5f, 0.5f, 2.0f, 1.0f).target.x, 0.1f, 1e-6f);

    // From b = 29.5 the closing camera backs away one unit per pattern.
    float z295 = twistheadCamera(2.5f, 29.5f, 0, 0).eye.z;
    // Worked example at a = 3.5: the oscillation is 1.2 + 0.3 sin(1.05 pi), about 1.153, so eye.z
    // is about -1.153 without the pull and -2.153 at b = 30.5.
    float z305 = twistheadCamera(3.5f, 30.5f, 0, 0).eye.z;
    float zNoPull = 1.2f + 0.3f * sinf(0.3f * 3.1415927f * 3.5f);
    EXPECT_NEAR(z295, -(1.2f + 0.3f * sinf(0.3f * 3.1415927f * 2.5f)), 1e-5f);
    EXPECT_NEAR(z305, -(zNoPull + 1.0f), 1e-5f);
    // Jumps only in the opening: b above 25 forces the phase jump to 0.
    Camera opening = twistheadCamera(5.0f, 5.0f, 0, 0);
    Camera closing = twistheadCamera(5.0f, 32.0f, 0, 0);
    // With the same a = 5, eye.x differs only by the phase term: +20 at b = 5, none at b = 32.
    EXPECT_NEAR(opening.eye.x, 0.5f * sinf(3.1415927f * 5.0f + 20.0f), 1e-5f);
    EXPECT_NEAR(closing.eye.x, 0.5f * sinf(3.1415927f * 5.0f), 1e-5f);

    // The other four cameras take a time and a band-2 beat count; each is checked at 0, 0, where
    // its values are the plain starting constants.
    c = twirlfaceCamera(0.0f, 0);
    expectVec(c.eye, 0.0f, 0.0f, -1.5f, "twirlface eye with N2 = 0");
    EXPECT_EQ(c.shift.x, 0.3f);
    EXPECT_EQ(c.roll, 0.0f);

    c = woodheadCamera(0.0f, 0);
    expectVec(c.eye, 0.0f, 0.7f, 3.0f, "woodhead eye at a = 0, N2 = 0");
    expectVec(c.target, 0.0f, 0.5f, 0.0f, "woodhead target");
    EXPECT_EQ(c.roll, 0.0f);
    EXPECT_EQ(c.zFar, 200.0f);
    EXPECT_EQ(c.fov, 70.0f);

    c = treehandCamera(0.0f, 0);
    expectVec(c.eye, 0.0f, -1.0f, -5.0f, "treehand eye at a = 0, N2 = 0");
    expectVec(c.target, 0.0f, -1.0f, -0.5f, "treehand target");
    EXPECT_EQ(c.shift.x, -0.2f);
    EXPECT_EQ(c.zFar, 50.0f);

    c = aarghCamera(0.0f, 0);
    expectVec(c.eye, 0.0f, 1.5f, 1.0f, "aargh eye at a = 0, N2 = 0");
    EXPECT_EQ(c.fov, 40.0f);
    // A beat moves the eye to the next point of its ellipse.
    expectVec(aarghCamera(0.0f, 1).eye, 1.7f * sinf(1.0f), 1.5f, cosf(1.0f), "aargh N2 = 1");
}

TEST(Twisthead, LogoAndCreditsWindows) {
    // Only the addresses of these zeroed records matter, because twistheadOverlayImage returns
    // texLogo or texCredits and the test compares pointers.
    Texture logoRecord = {}, creditsRecord = {};
    texLogo = &logoRecord;
    texCredits = &creditsRecord;
    // The windows are half open: the logo shows for [2, 4), the credits for [4, 6), and nothing
    // shows before 2 or from 6 on, including late in the show at 28.
    EXPECT_EQ(twistheadOverlayImage(1.999f), nullptr);
    const Texture* logo = twistheadOverlayImage(2.0f);
    const Texture* credits = twistheadOverlayImage(4.0f);
    EXPECT_EQ(logo, &logoRecord);
    EXPECT_EQ(credits, &creditsRecord);
    EXPECT_EQ(twistheadOverlayImage(3.999f), logo);
    EXPECT_EQ(twistheadOverlayImage(5.999f), credits);
    EXPECT_EQ(twistheadOverlayImage(6.0f), nullptr);
    EXPECT_EQ(twistheadOverlayImage(28.0f), nullptr);
    // Clears the globals so no later test sees pointers to these locals, which end with this test.
    texLogo = texCredits = nullptr;
}

} // namespace
