// Every texture and mesh the show draws, built once before the show starts.
#pragma once

#include "mesh/mesh.h"
#include "render/texture.h"
#include "resources/archive.h"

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

// How a content item is made.
enum ContentKind {
    CONTENT_JPEG,           // a JPEG asset; param: the t scale (-1 shows it the right way up)
    CONTENT_JPEG_ALPHA,     // white texels whose alpha is the JPEG's red channel
    CONTENT_NOISE,          // 256 x 256 noise; params: lowest and highest level
    CONTENT_SOLID,          // 16 x 16 white
    CONTENT_RENDER_TARGETS, // the halving render-target chain
    CONTENT_SCREEN,         // the screen-sized texture
    CONTENT_SPHERE,         // 16 x 16 segments
    CONTENT_BOX,            // unit cube
    CONTENT_GRID,           // 8 x 8 cells, 20 units wide
    CONTENT_MODEL,          // a static model; param: its index
    CONTENT_MUSIC           // the music stream: played, not built
};

// One row of the show's content: its name, how it is made, the asset it comes from and
// where the result goes (exactly one of the three result pointers is set, none for music).
struct ContentItem {
    const char* name;
    ContentKind kind;
    const char* asset;
    Texture** texture;
    TextureArray** textures;
    Mesh** mesh;
    float param[2];
};

// The table, in build order: the order fixes the loading steps and the random sequence.
extern const ContentItem showContent[];
extern const int showContentCount;
// The music's asset path, from the table.
extern const char* const showMusicPath;
// Every member of the show's archive, in archive order (show/asset_list.inc).
extern const char* const showAssets[];
extern const int showAssetCount;
// The loading bar's steps of a start: the overlay's two canvases, then one per texture
// and mesh of the table (the render-target chain and the music make none).
int showLoadingStepTotal();

// The archive directory the packer generated for this show.
extern const DatafileEntry showDatafileDirectory[];
extern const int showDatafileEntryCount;
// Points the asset access at this show's archive directory.
void useShowDatafile();

// Builds one item of the table (nothing for the music).
void buildContentItem(const ContentItem& item);
// Builds all of the above in the fixed order (it fixes the loading steps and the random
// sequence). Needs the GL context, the extension checks and the screen sizes.
void buildShowContent();
