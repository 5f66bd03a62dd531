/*
 * Holds the show's textures and meshes as global pointers, filled in from one table that gives
 * each item's kind, its asset and where the result goes. buildShowContent walks that table in
 * order and buildContentItem dispatches on the kind, writing through the row's pointer;
 * showLoadingStepTotal counts the loading-bar steps from the same table. The asset paths come from
 * an included list expanded twice, once as named strings and once as the showAssets array, so both
 * stay in one order.
 */
#include "show/content.h"

#include "mesh/shapes.h"
#include "render/passes.h"
#include "resources/gentex.h"
#include "resources/jpeg.h"
#include "show/models.h"
#include "core/math.h"

// Every pointer stays null until buildShowContent has run; scenes such as the forest one read them
// afterwards.
Texture* texEnvi = nullptr;
Texture* texMarble = nullptr;
Texture* texNoiseDark = nullptr;
Texture* texNoiseBright = nullptr;
Texture* texWhite = nullptr;
Texture* texTwistheadNormals = nullptr;
Texture* texTwirlfaceNormals = nullptr;
Texture* texTreehandNormals = nullptr;
Texture* texWoodheadNormals = nullptr;
Texture* texWoodheadColors = nullptr;
Texture* texForest = nullptr;
Texture* texOvi = nullptr;
Texture* texCrack = nullptr;
Texture* texAarghColors = nullptr;
Texture* texAarghNormals = nullptr;
Texture* texTreeeNormals = nullptr;
Texture* texLogo = nullptr;
Texture* texCredits = nullptr;
Texture* texTreepart = nullptr;
Texture* texGradient = nullptr;
TextureArray* renderTargets = nullptr;
Texture* texScreen = nullptr;
Mesh* meshSphere = nullptr;
Mesh* meshCube = nullptr;
Mesh* meshPlane = nullptr;
Mesh* meshModel1 = nullptr;
Mesh* meshModel2 = nullptr;
Mesh* meshModel3 = nullptr;
Mesh* meshModel4 = nullptr;
Mesh* meshModel5 = nullptr;
Mesh* meshModel6 = nullptr;
Mesh* meshModel7 = nullptr;

// The asset paths by name, from the list the build reads too.
#define SHOW_ASSET(name, path) static const char name[] = path;
#include "show/asset_list.inc"
#undef SHOW_ASSET

// The second expansion lists the same names in the list's order, and showAssetCount follows from
// the array's size.
const char* const showAssets[] = {
#define SHOW_ASSET(name, path) name,
#include "show/asset_list.inc"
#undef SHOW_ASSET
};
const int showAssetCount = (int)(sizeof showAssets / sizeof showAssets[0]);

// Each row fills only the output pointer that its kind's case in buildContentItem writes. param
// holds the t scale for JPEGs, the two noise arguments, or a staticModels index for models (0 to 6
// for meshModel1 to meshModel7).
const ContentItem showContent[] = {
    {"texEnvi", CONTENT_JPEG, assetEnvi, &texEnvi, nullptr, nullptr, {1, 0}},
    {"texMarble", CONTENT_JPEG, assetMarble, &texMarble, nullptr, nullptr, {1, 0}},
    {"texNoiseDark", CONTENT_NOISE, nullptr, &texNoiseDark, nullptr, nullptr, {0, 128}},
    {"texNoiseBright", CONTENT_NOISE, nullptr, &texNoiseBright, nullptr, nullptr, {192, 255}},
    {"texWhite", CONTENT_SOLID, nullptr, &texWhite, nullptr, nullptr, {0, 0}},
    {"texTwistheadNormals",
     CONTENT_JPEG,
     assetTwistheadNormals,
     &texTwistheadNormals,
     nullptr,
     nullptr,
     {1, 0}},
    {"texTwirlfaceNormals",
     CONTENT_JPEG,
     assetTwirlfaceNormals,
     &texTwirlfaceNormals,
     nullptr,
     nullptr,
     {1, 0}},
    {"texTreehandNormals",
     CONTENT_JPEG,
     assetTreehandNormals,
     &texTreehandNormals,
     nullptr,
     nullptr,
     {1, 0}},
    {"texWoodheadNormals",
     CONTENT_JPEG,
     assetWoodheadNormals,
     &texWoodheadNormals,
     nullptr,
     nullptr,
     {1, 0}},
    {"texWoodheadColors",
     CONTENT_JPEG,
     assetWoodheadColors,
     &texWoodheadColors,
     nullptr,
     nullptr,
     {1, 0}},
    {"texForest", CONTENT_JPEG, assetForest, &texForest, nullptr, nullptr, {1, 0}},
    {"texOvi", CONTENT_JPEG, assetOvi, &texOvi, nullptr, nullptr, {1, 0}},
    {"texCrack", CONTENT_JPEG, assetCrack, &texCrack, nullptr, nullptr, {1, 0}},
    {"texAarghColors", CONTENT_JPEG, assetAarghColors, &texAarghColors, nullptr, nullptr, {1, 0}},
    {"texAarghNormals",
     CONTENT_JPEG,
     assetAarghNormals,
     &texAarghNormals,
     nullptr,
     nullptr,
     {1, 0}},
    {"texTreeeNormals",
     CONTENT_JPEG,
     assetTreeeNormals,
     &texTreeeNormals,
     nullptr,
     nullptr,
     {1, 0}},
    // Stored top row first, drawn with t running upward: a negative t factor shows them
    // the right way up.
    {"texLogo", CONTENT_JPEG, assetSorvenLogo, &texLogo, nullptr, nullptr, {-1, 0}},
    {"texCredits", CONTENT_JPEG, assetSorvenCredits, &texCredits, nullptr, nullptr, {-1, 0}},
    {"texTreepart", CONTENT_JPEG_ALPHA, assetTreepart, &texTreepart, nullptr, nullptr, {1, 0}},
    {"texGradient", CONTENT_JPEG, assetTolmiGradient, &texGradient, nullptr, nullptr, {1, 0}},
    {"renderTargets", CONTENT_RENDER_TARGETS, nullptr, nullptr, &renderTargets, nullptr, {0, 0}},
    {"texScreen", CONTENT_SCREEN, nullptr, &texScreen, nullptr, nullptr, {0, 0}},
    {"meshSphere", CONTENT_SPHERE, nullptr, nullptr, nullptr, &meshSphere, {0, 0}},
    {"meshCube", CONTENT_BOX, nullptr, nullptr, nullptr, &meshCube, {0, 0}},
    {"meshPlane", CONTENT_GRID, nullptr, nullptr, nullptr, &meshPlane, {0, 0}},
    {"meshModel1", CONTENT_MODEL, nullptr, nullptr, nullptr, &meshModel1, {0, 0}},
    {"meshModel2", CONTENT_MODEL, nullptr, nullptr, nullptr, &meshModel2, {1, 0}},
    {"meshModel3", CONTENT_MODEL, nullptr, nullptr, nullptr, &meshModel3, {2, 0}},
    {"meshModel4", CONTENT_MODEL, nullptr, nullptr, nullptr, &meshModel4, {3, 0}},
    {"meshModel5", CONTENT_MODEL, nullptr, nullptr, nullptr, &meshModel5, {4, 0}},
    {"meshModel6", CONTENT_MODEL, nullptr, nullptr, nullptr, &meshModel6, {5, 0}},
    {"meshModel7", CONTENT_MODEL, nullptr, nullptr, nullptr, &meshModel7, {6, 0}},
    {"music", CONTENT_MUSIC, assetPiisi, nullptr, nullptr, nullptr, {0, 0}},
};
const int showContentCount = (int)(sizeof showContent / sizeof showContent[0]);
// The music row's asset, given directly because buildContentItem builds nothing for it.
const char* const showMusicPath = assetPiisi;

// Points the datafile globals at the show's own directory and entry count.
void useShowDatafile() {
    datafileDirectory = showDatafileDirectory;
    datafileEntryCount = showDatafileEntryCount;
}

// The overlay's two canvases are built just before the table (brixInitOverlay).
enum { OVERLAY_LOADING_STEPS = 2 };

// Each comparison adds 1 or 0, so render targets and music add no step; with this table's 33 rows
// that gives 2 + 31 = 33 steps.
int showLoadingStepTotal() {
    int steps = OVERLAY_LOADING_STEPS;
    for (int i = 0; i < showContentCount; i++)
        steps +=
            showContent[i].kind != CONTENT_RENDER_TARGETS && showContent[i].kind != CONTENT_MUSIC;
    return steps;
}

void buildContentItem(const ContentItem& item) {
    const Vec3 unit = brixMakeVec3(1, 1, 1);
    switch (item.kind) {
    // param[0] becomes the y (t) scale, so the -1 rows come out flipped.
    case CONTENT_JPEG:
        *item.texture =
            brixLoadTexture(item.asset, nullptr, nullptr, brixMakeVec3(1, item.param[0], 1), 0);
        break;
    // Only the alpha image is given; as brixLoadTexture lays it out, the image's red channel
    // becomes the alpha.
    case CONTENT_JPEG_ALPHA:
        *item.texture =
            brixLoadTexture(nullptr, item.asset, nullptr, brixMakeVec3(1, item.param[0], 1), 0);
        break;
    // The two params go in as ints, for example 192 and 255 for the bright noise.
    case CONTENT_NOISE:
        *item.texture = brixNoiseTexture(256, 256, (int)item.param[0], (int)item.param[1], unit, 0);
        break;
    // A 16 x 16 opaque white texture; the row's params are not used here.
    case CONTENT_SOLID:
        *item.texture = brixSolidTexture(16, 16, 255, 255, 255, 255, unit, 0);
        break;
    case CONTENT_RENDER_TARGETS:
        *item.textures = brixRenderTargetChain();
        break;
    case CONTENT_SCREEN:
        *item.texture = brixScreenTexture();
        break;
    case CONTENT_SPHERE:
        *item.mesh = brixMakeSphere(16, 16, 0);
        break;
    case CONTENT_BOX:
        *item.mesh = brixMakeBox(1.0f, 0);
        break;
    case CONTENT_GRID:
        *item.mesh = brixMakeGrid(8, 8, brixMakeVec3(20, 20, 20), 0);
        break;
    // param[0] is cast to an index into staticModels and must be within its range; no normals are
    // passed.
    case CONTENT_MODEL: {
        const StaticModel& m = staticModels[(int)item.param[0]];
        *item.mesh = brixCompileMesh(m.faces, m.positions, m.texCoords, nullptr, m.smoothFaces,
                                     m.seamPairs, m.vertexCount, m.faceCount, m.seamPairCount, 0);
        break;
    }
    case CONTENT_MUSIC:
        break;
    }
}

// Items are built strictly in table order, one buildContentItem call per row.
void buildShowContent() {
    // Whether the frame's passes may draw straight into their textures, settled at start.
    brixRenderToTextureAvailable();
    for (int i = 0; i < showContentCount; i++)
        buildContentItem(showContent[i]);
}
