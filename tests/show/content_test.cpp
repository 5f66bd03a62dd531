#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "devtools/overlay.h"
#include "fixtures.h"
#include "resources/archive.h"
#include "show/content.h"
#include "resources/loading.h"
#include "show/models.h"
#include "core/math.h"

namespace {

using ContentTest = GLTest;

// The show's archive as the packer wrote it: the compiled-in directory matches the file.
TEST(ShowArchive, OffsetsFollowFromSizes) {
    uint32_t offset = 0;
    for (int i = 0; i < datafileEntryCount; i++) {
        EXPECT_EQ(datafileDirectory[i].offset, offset) << datafileDirectory[i].name;
        offset += datafileDirectory[i].size;
    }
    FILE* f = fopen("datafile.dat", "rb"); // the real archive, in the build directory
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    EXPECT_EQ((uint32_t)ftell(f), offset);
    fclose(f);
}

// The archive's member list and the table's rows are one set: every member is the asset
// of exactly one row (the packer packs what the list names), every row's asset a member.
TEST(ContentTable, UsesEveryArchiveMemberOnce) {
    for (int a = 0; a < showAssetCount; a++) {
        int rows = 0;
        for (int i = 0; i < showContentCount; i++)
            rows += showContent[i].asset && strcmp(showContent[i].asset, showAssets[a]) == 0;
        EXPECT_EQ(rows, 1) << showAssets[a];
    }
    for (int i = 0; i < showContentCount; i++) {
        if (!showContent[i].asset) continue;
        bool listed = false;
        for (int a = 0; a < showAssetCount; a++)
            listed = listed || strcmp(showContent[i].asset, showAssets[a]) == 0;
        EXPECT_TRUE(listed) << showContent[i].name;
    }
}

// The whole precalculation against the real archive (the tests run in the build
// directory, next to datafile.dat), once all assets exist.
TEST_F(ContentTest, BuildsEveryItemInOrder) {
    for (int i = 0; i < showContentCount; i++)
        if (showContent[i].asset && !brixFindAsset(showContent[i].asset))
            FAIL() << showContent[i].asset << " is not in the archive";

    // The bar's count is the steps a start really makes: the overlay's, then the table's.
    int before = loadingStep;
    brixInitOverlay();
    randomState = 0;
    buildShowContent();
    EXPECT_EQ(loadingStep - before, showLoadingStepTotal());
    EXPECT_EQ(showLoadingStepTotal(), 33) << "the loading bar's published count";

    for (int i = 0; i < showContentCount; i++) {
        const ContentItem& item = showContent[i];
        SCOPED_TRACE(item.name);
        if (item.mesh) {
            ASSERT_NE(*item.mesh, nullptr);
        }
        if (item.textures) {
            ASSERT_NE(*item.textures, nullptr);
        }
        if (!item.texture) continue;
        const Texture* t = *item.texture;
        ASSERT_NE(t, nullptr);
        EXPECT_GT(t->scaleS, 0.0f);
        EXPECT_NE(t->glName, 0u);
        if (t == texLogo || t == texCredits) {
            EXPECT_LT(t->scaleT, 0.0f);
        } else {
            EXPECT_GT(t->scaleT, 0.0f);
        }
    }
    ASSERT_NE(renderTargets, nullptr);
    EXPECT_GT(renderTargets->count, 0);

    // The dark noise drew the first numbers after start.
    int w, h;
    std::vector<unsigned char> noise = readTexture(texNoiseDark->glName, 0, &w, &h);
    EXPECT_EQ((int)noise[8], 44);
    EXPECT_EQ((int)noise[16], 9);

    // The tree part is white with the picture in its alpha.
    std::vector<unsigned char> tree = readTexture(texTreepart->glName, 0, &w, &h);
    bool white = true, someAlpha = false;
    for (size_t i = 0; i < tree.size(); i += 4) {
        white = white && tree[i] == 255 && tree[i + 1] == 255 && tree[i + 2] == 255;
        someAlpha = someAlpha || tree[i + 3] < 128;
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(someAlpha);

    Mesh* meshes[] = {meshSphere, meshCube,   meshPlane,  meshModel1, meshModel2,
                      meshModel3, meshModel4, meshModel5, meshModel6, meshModel7};
    EXPECT_EQ(meshSphere->vertexCount, 289);
    EXPECT_EQ(meshCube->faceCount, 12);
    EXPECT_EQ(meshPlane->faceCount, 128);
    for (int i = 0; i < STATIC_MODEL_COUNT; i++) {
        const Mesh* m = meshes[3 + i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(m->vertexCount, staticModels[i].vertexCount);
        EXPECT_EQ(m->faceCount, staticModels[i].faceCount);
        EXPECT_EQ(m->positions, staticModels[i].positions) << "kept by pointer";
        int bad = 0;
        for (int v = 0; v < m->vertexCount; v++) {
            const Vec3& n = m->normals[v];
            bad += !(std::fabs(n.x * n.x + n.y * n.y + n.z * n.z - 1.0f) < 1e-4f);
        }
        EXPECT_EQ(bad, 0) << "every model normal is a unit vector";
    }
}

} // namespace
