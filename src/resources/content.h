// Every texture and mesh the show draws, built once before the show starts.
#pragma once

#include "mesh/mesh.h"
#include "resources/texture.h"

extern Texture* texEnvi;
extern Texture* texMarble;
extern Texture* texNoiseDark;
extern Texture* texNoiseBright;
extern Texture* texWhite;
extern Texture* texTwistheadNormals;
extern Texture* texTwirlfaceNormals;
extern Texture* texTreehandNormals;
extern Texture* texWoodheadNormals;
extern Texture* texWoodheadColors;
extern Texture* texForest;
extern Texture* texOvi;
extern Texture* texCrack;
extern Texture* texAarghColors;
extern Texture* texAarghNormals;
extern Texture* texTreeeNormals;
extern Texture* texLogo;
extern Texture* texCredits;
extern Texture* texTreepart;
extern Texture* texGradient;
extern TextureArray* renderTargets;
extern Texture* texScreen;
extern Mesh* meshSphere;
extern Mesh* meshCube;
extern Mesh* meshPlane;
extern Mesh* meshModel1;
extern Mesh* meshModel2;
extern Mesh* meshModel3;
extern Mesh* meshModel4;
extern Mesh* meshModel5;
extern Mesh* meshModel6;
extern Mesh* meshModel7;

// Builds all of the above in the fixed order (it fixes the loading steps and the random
// sequence). Needs the GL context, the extension checks and the screen sizes.
void buildShowContent();
