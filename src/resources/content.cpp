/*
 * Builds every texture and mesh the show draws and stores each one in a global that content.h
 * exports. JPEG textures go through a small wrapper over brixLoadTexture. Noise and solid textures
 * come from the generators, and the screen texture and render-target chain are sized from the
 * screen. The seven static models are compiled into meshes, all inside one call, buildShowContent.
 */
#include "resources/content.h"

#include "mesh/shapes.h"
#include "resources/gentex.h"
#include "resources/jpeg.h"
#include "resources/models.h"
#include "util/math.h"

// Each stays null until buildShowContent assigns it.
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

// Takes no alpha image, no filter and flags 0, and only the t scale varies. brixLoadTexture
// multiplies that scale by the picture's share of the padded height, so a 300-row picture in 512
// rows with -1 gets scaleT -0.5859.
static Texture* loadJpeg(const char* path, float scaleT) {
    return brixLoadTexture(path, nullptr, nullptr, brixMakeVec3(1, scaleT, 1), 0);
}

// Passes the model's arrays and counts through unchanged, with a null fourth array and flags 0.
static Mesh* compileModel(const StaticModel& model) {
    return brixCompileMesh(model.faces, model.positions, model.texCoords, nullptr,
                           model.smoothFaces, model.seamPairs, model.vertexCount, model.faceCount,
                           model.seamPairCount, 0);
}

// The order is part of the show: it fixes the loading-bar steps and which random numbers
// the two noise textures draw.
void buildShowContent() {
    texEnvi = loadJpeg("data/envi.jpg", 1);
    texMarble = loadJpeg("data/marble.jpg", 1);
    // Each texel is low + random % (high - low), which gives 0 to 127 here and 192 to 254 on the
    // next line.
    texNoiseDark = brixNoiseTexture(256, 256, 0, 128, brixMakeVec3(1, 1, 1), 0);
    texNoiseBright = brixNoiseTexture(256, 256, 192, 255, brixMakeVec3(1, 1, 1), 0);
    texWhite = brixSolidTexture(16, 16, 255, 255, 255, 255, brixMakeVec3(1, 1, 1), 0);
    texTwistheadNormals = loadJpeg("data/twisthead_normals.jpg", 1);
    texTwirlfaceNormals = loadJpeg("data/twirlface_normals.jpg", 1);
    texTreehandNormals = loadJpeg("data/treehand_normals.jpg", 1);
    texWoodheadNormals = loadJpeg("data/woodhead_normals.jpg", 1);
    texWoodheadColors = loadJpeg("data/woodhead_colors.jpg", 1);
    texForest = loadJpeg("data/forest.jpg", 1);
    texOvi = loadJpeg("data/ovi.jpg", 1);
    texCrack = loadJpeg("data/crack.jpg", 1);
    texAarghColors = loadJpeg("data/aargh_colors.jpg", 1);
    texAarghNormals = loadJpeg("data/aargh_normals.jpg", 1);
    texTreeeNormals = loadJpeg("data/treee_normals.jpg", 1);
    // Stored top row first, drawn with t running upward: a negative t factor shows
    // them the right way up.
    texLogo = loadJpeg("data/sorven_logo.jpg", -1);
    texCredits = loadJpeg("data/sorven_credits.jpg", -1);
    // White texels whose alpha is the picture's red channel.
    texTreepart = brixLoadTexture(nullptr, "data/treepart.jpg", nullptr, brixMakeVec3(1, 1, 1), 0);
    texGradient = loadJpeg("data/tolmi_gradient.jpg", 1);
    // Levels halve from the screen texture size until width plus height is 5 or less, so 1024 x
    // 512 gives nine levels, the last 4 x 2.
    renderTargets = brixRenderTargetChain();
    texScreen = brixScreenTexture();
    meshSphere = brixMakeSphere(16, 16, 0);
    meshCube = brixMakeBox(1.0f, 0);
    meshPlane = brixMakeGrid(8, 8, brixMakeVec3(20, 20, 20), 0);
    // Entry i of staticModels becomes meshModel i + 1.
    Mesh** models[STATIC_MODEL_COUNT] = {&meshModel1, &meshModel2, &meshModel3, &meshModel4,
                                         &meshModel5, &meshModel6, &meshModel7};
    for (int i = 0; i < STATIC_MODEL_COUNT; i++)
        *models[i] = compileModel(staticModels[i]);
}
