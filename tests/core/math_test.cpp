/*
 * These tests cover clamping, the seeded random generator, texture size rounding and triangle
 * normals. The globals randomState and npotSupported are shared with the library, so each test
 * sets them before use, and npotSupported is put back to 0 afterwards. The random tests depend on
 * the generator's exact sequence, so any change to its step breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math.h"

TEST(Saturate, ClampsToUnitRange) {
    EXPECT_EQ(brixSaturate(-0.5f), 0.0f);
    EXPECT_EQ(brixSaturate(1.5f), 1.0f);
    EXPECT_EQ(brixSaturate(0.25f), 0.25f);
}

TEST(Random, FixedSequenceFromFreshState) {
    // From state 0 the generator gives a fixed sequence. The predecessor below implies the step
    // s*69069+1, so the first state is 1.
    randomState = 0;
    const int expected[] = {0, 0, 3628, 25004, 5897};
    for (int v : expected) EXPECT_EQ(brixRandom(), v);
    EXPECT_EQ(randomState, 772999773u);

    randomState = 0;
    // State 1 divided by 2^32 is the smallest nonzero float the generator returns.
    EXPECT_EQ(brixRandomFloat(), (float)(1.0 / 4294967296.0));
    brixRandomFloat();
    EXPECT_NEAR(brixRandomFloat(), 0.1107409f, 1e-7f);
}

TEST(Random, FloatReachesOneForTheLargestStates) {
    // State 0xFFFFFFFF comes from this predecessor; single-precision rounding makes 1.0.
    randomState = (uint32_t)((0xFFFFFFFFull - 1ull) * 2783094533ull); // 69069^-1 mod 2^32
    EXPECT_EQ(brixRandomFloat(), 1.0f);
    EXPECT_EQ(randomState, 0xFFFFFFFFu);
}

TEST(Pow2Size, RoundsUpWithinRange) {
    struct Case {
        int in, out;
    } cases[] = {{2, 2}, {3, 4}, {256, 256}, {257, 512}, {65536, 65536}, {1, 0}, {0, 0},
                 {-5, 0}, {65537, 0}, {300, 512}, {200, 256}};
    // Inputs below 2 or above 65536 give 0. Others round up to the next power of two, for example
    // 300 to 512 and 200 to 256.
    for (const Case& c : cases) EXPECT_EQ(brixPow2Size(c.in), c.out) << c.in;

    // With non-power-of-two support, sizes come back unchanged, even 1. Resetting to 0 keeps the
    // later tests on the default.
    npotSupported = 1;
    EXPECT_EQ(brixPow2Size(300), 300);
    EXPECT_EQ(brixPow2Size(1), 1);
    npotSupported = 0;
}

TEST(Normals, TriangleNormalAndNormalize) {
    Vec3 p0{1, 0, 0}, p1{0, 1, 0}, p2{0, 0, 0}, n;
    // The points wind counter-clockwise seen from +z, so the normal is +z.
    brixTriangleNormal(&p0, &p1, &p2, &n);
    EXPECT_FLOAT_EQ(n.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, 0.0f);
    EXPECT_FLOAT_EQ(n.z, 1.0f);

    Vec3 v{3, 0, 4};
    // (3,0,4) has length 5, so it becomes (0.6, 0, 0.8).
    brixNormalize(&v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(Normals, DegenerateInputGivesZeroNotNaN) {
    Vec3 zero{0, 0, 0};
    // A zero vector stays zero instead of dividing by its zero length.
    brixNormalize(&zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    Vec3 a{1, 1, 1}, n;
    brixTriangleNormal(&a, &a, &a, &n);
    EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
}
