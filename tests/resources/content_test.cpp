/*
 * Runs the whole content build against the real datafile.dat and checks what it leaves in globals.
 * Every texture has a GL name and positive scales, except that the T scale is negative for the
 * logo and credits. Render targets exist, the dark noise follows the random sequence from a zeroed
 * randomState, and the tree part is white with its picture in alpha. Meshes have the expected
 * counts, and the static models keep their position arrays and unit normals. The test is skipped
 * unless every listed JPEG is found in the archive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures.h"
#include "resources/archive.h"
#include "resources/content.h"
#include "resources/loading.h"
#include "resources/models.h"
#include "util/math.h"

namespace {

// Each of these must be found by brixFindAsset, or the test is skipped instead of failing.
const char* const jpegAssets[] = {"data/envi.jpg",
                                  "data/marble.jpg",
                                  "data/twisthead_normals.jpg",
                                  "data/twirlface_normals.jpg",
                                  "data/treehand_normals.jpg",
                                  "data/woodhead_normals.jpg",
                                  "data/woodhead_colors.jpg",
                                  "data/forest.jpg",
                                  "data/ovi.jpg",
                                  "data/crack.jpg",
                                  "data/aargh_colors.jpg",
                                  "data/aargh_normals.jpg",
                                  "data/treee_normals.jpg",
                                  "data/sorven_logo.jpg",
                                  "data/sorven_credits.jpg",
                                  "data/treepart.jpg",
                                  "data/tolmi_gradient.jpg"};

using ContentTest = GLTest;

// The whole precalculation against the real archive (the tests run in the build
// directory, next to datafile.dat), once all assets exist.
TEST_F(ContentTest, BuildsEveryItemInOrder) {
    for (const char* path : jpegAssets)
        if (!brixFindAsset(path)) GTEST_SKIP() << path << " is not in the archive yet";

    // Zeroing the state makes the noise texels predictable, matching the sequence the gentex test
    // checks (0, 0, 44, 44, 9).
    randomState = 0;
    int before = loadingStep;
    buildShowContent();
    // loadingStep counts progress, and the build must add exactly 31.
    EXPECT_EQ(loadingStep, before + 31) << "31 steps; the overlay's two make 33";

    Texture* textures[] = {texEnvi,
                           texMarble,
                           texNoiseDark,
                           texNoiseBright,
                           texWhite,
                           texTwistheadNormals,
                           texTwirlfaceNormals,
                           texTreehandNormals,
                           texWoodheadNormals,
                           texWoodheadColors,
                           texForest,
                           texOvi,
                           texCrack,
                           texAarghColors,
                           texAarghNormals,
                           texTreeeNormals,
                           texLogo,
                           texCredits,
                           texTreepart,
                           texGradient,
                           texScreen};
    for (Texture* t : textures) {
        ASSERT_NE(t, nullptr);
        EXPECT_GT(t->scaleS, 0.0f);
        EXPECT_NE(t->glName, 0u);
        // Only these two carry a negative T scale, and every other texture's T scale must be
        // positive.
        if (t == texLogo || t == texCredits)
            EXPECT_LT(t->scaleT, 0.0f);
        else
            EXPECT_GT(t->scaleT, 0.0f);
    }
    ASSERT_NE(renderTargets, nullptr);
    EXPECT_GT(renderTargets->count, 0);

    // The dark noise drew the first numbers after start.
    int w, h;
    std::vector<unsigned char> noise = readTexture(texNoiseDark->glName, 0, &w, &h);
    // Texels are 4 bytes each, so bytes 8 and 16 are the red channels of texels 2 and 4, which are
    // 44 and 9 in the sequence.
    EXPECT_EQ((int)noise[8], 44);
    EXPECT_EQ((int)noise[16], 9);

    // The tree part is white with the picture in its alpha.
    std::vector<unsigned char> tree = readTexture(texTreepart->glName, 0, &w, &h);
    // white requires the RGB of every texel to be 255, and someAlpha requires at least one alpha
    // below 128, so the alpha channel cannot be all opaque.
    bool white = true, someAlpha = false;
    for (size_t i = 0; i < tree.size(); i += 4) {
        white = white && tree[i] == 255 && tree[i + 1] == 255 && tree[i + 2] == 255;
        someAlpha = someAlpha || tree[i + 3] < 128;
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(someAlpha);

    Mesh* meshes[] = {meshSphere, meshCube,   meshPlane,  meshModel1, meshModel2,
                      meshModel3, meshModel4, meshModel5, meshModel6, meshModel7};
    for (Mesh* m : meshes)
        ASSERT_NE(m, nullptr);
    EXPECT_EQ(meshSphere->vertexCount, 289);
    EXPECT_EQ(meshCube->faceCount, 12);
    EXPECT_EQ(meshPlane->faceCount, 128);
    for (int i = 0; i < STATIC_MODEL_COUNT; i++) {
        // The first three entries are the sphere, cube and plane, so index 3 + i is static model
        // i.
        const Mesh* m = meshes[3 + i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(m->vertexCount, staticModels[i].vertexCount);
        EXPECT_EQ(m->faceCount, staticModels[i].faceCount);
        // Equal pointers show that the mesh uses the static array itself and does not copy it.
        EXPECT_EQ(m->positions, staticModels[i].positions) << "kept by pointer";
        int bad = 0;
        for (int v = 0; v < m->vertexCount; v++) {
            const Vec3& n = m->normals[v];
            // A normal counts as bad when its squared length is more than 1e-4 away from 1.
            bad += !(std::fabs(n.x * n.x + n.y * n.y + n.z * n.z - 1.0f) < 1e-4f);
        }
        EXPECT_EQ(bad, 0) << "every model normal is a unit vector";
    }
}

} // namespace
