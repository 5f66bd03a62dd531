// modelpreview: draws one of the seven static models as the program carries it, with its
// maps from the content, through the engine's own set-ups: the DOT3 layers against a light
// vector in the vertex colour, optionally the marble laid over object-linearly as the
// heads carry it, or the sphere-mapped environment as the satellites are drawn; under a
// model transform, camera and fog, to a PNG. Headless, like the frame tool.
//
// modelpreview <model 1-7> <out.png> [options]
//   --rotate DEG X Y Z   model transform steps, applied like glRotatef in order
//   --translate X Y Z    likewise (and --scale X Y Z)
//   --eye X Y Z  --target X Y Z  --fov DEG  --shift X Y  --roll DEG
//   --light X Y Z        light vector in model space
//   --fog START END      black linear fog
//   --size W H  --background R G B
//   --marble             modulate by the marble from object x and y
//   --spheremap          instead of the maps: the environment, sphere-mapped and added
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "lib/image_io.h"
#include "mesh/mesh.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/glext.h"
#include "render/state.h"
#include "render/texunit.h"
#include "show/content.h"
#include "show/scene_common.h"

namespace {

enum StepKind { kRotate, kTranslate, kScale };

struct Step {
    StepKind kind;
    float a, x, y, z;
};

struct ModelMaps {
    Mesh** mesh;
    Texture** normals; // null: none
    Texture** colours;
};

// The models with the maps their scenes give them.
const ModelMaps kModels[7] = {{&meshModel1, &texTwistheadNormals, nullptr},
                              {&meshModel2, &texTwirlfaceNormals, nullptr},
                              {&meshModel3, &texWoodheadNormals, &texWoodheadColors},
                              {&meshModel4, &texTreehandNormals, nullptr},
                              {&meshModel5, &texAarghNormals, &texAarghColors},
                              {&meshModel6, &texTreeeNormals, nullptr},
                              {&meshModel7, nullptr, nullptr}};

void usage() {
    std::fprintf(stderr, "usage: modelpreview <model 1-7> <out.png> [options]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) usage();
    int model = std::atoi(argv[1]);
    if (model < 1 || model > 7) usage();
    const char* outPath = argv[2];
    std::vector<Step> steps;
    Camera cam = brixDefaultCamera(2.0f);
    cam.eye = brixMakeVec3(0, 0, -2);
    cam.target = brixMakeVec3(0, 0, 0);
    cam.fov = 60;
    cam.zNear = 0.1f;
    cam.zFar = 1000;
    Vec3 light = brixMakeVec3(0, 0, -1);
    float fogStart = -1, fogEnd = -1;
    Color4 background = {0.18f, 0.2f, 0.24f, 1};
    int width = 960, height = 540;
    bool marble = false, sphereMap = false;
    for (int i = 3; i < argc; ++i) {
        auto f = [&](int k) {
            if (i + k >= argc) usage();
            return static_cast<float>(std::atof(argv[i + k]));
        };
        auto vec = [&]() {
            Vec3 v = brixMakeVec3(f(1), f(2), f(3));
            i += 3;
            return v;
        };
        std::string o = argv[i];
        if (o == "--rotate") {
            steps.push_back(Step{kRotate, f(1), f(2), f(3), f(4)});
            i += 4;
        } else if (o == "--translate" || o == "--scale") {
            steps.push_back(Step{o == "--scale" ? kScale : kTranslate, 0, f(1), f(2), f(3)});
            i += 3;
        } else if (o == "--marble") {
            marble = true;
        } else if (o == "--spheremap") {
            sphereMap = true;
        } else if (o == "--eye") {
            cam.eye = vec();
        } else if (o == "--target") {
            cam.target = vec();
        } else if (o == "--light") {
            light = vec();
        } else if (o == "--fov") {
            cam.fov = f(1);
            i += 1;
        } else if (o == "--roll") {
            cam.roll = f(1);
            i += 1;
        } else if (o == "--shift") {
            cam.shift = brixMakeVec3(f(1), f(2), 0);
            i += 2;
        } else if (o == "--fog") {
            fogStart = f(1), fogEnd = f(2);
            i += 2;
        } else if (o == "--size") {
            width = static_cast<int>(f(1)), height = static_cast<int>(f(2));
            i += 2;
        } else if (o == "--background") {
            Vec3 c = vec();
            background = Color4{c.x, c.y, c.z, 1};
        } else {
            std::fprintf(stderr, "modelpreview: unknown option %s\n", o.c_str());
            return 2;
        }
    }

    brixSetHostHooks();
    if (!brixOpenHeadless(width, height, static_cast<float>(width) / height)) {
        std::fprintf(stderr, "modelpreview: no GL context\n");
        return 1;
    }
    buildShowContent();
    const ModelMaps& m = kModels[model - 1];

    bool black = background.r == 0 && background.g == 0 && background.b == 0;
    brixBeginFrame(black ? &colorBlack : &background);
    brixApplyCamera(&cam);
    for (const Step& s : steps) {
        if (s.kind == kRotate)
            brixRotatef(s.a, s.x, s.y, s.z);
        else if (s.kind == kTranslate)
            brixTranslatef(s.x, s.y, s.z);
        else
            brixScalef(s.x, s.y, s.z);
    }
    if (fogEnd > 0) brixSetFog(&colorBlack, fogStart, fogEnd);
    if (sphereMap) {
        brixColor4f(0.5f, 0.5f, 0.5f, 1.0f);
        brixBindTexture(texEnvi, BRIX_TU_SPHERE_MAP);
        brixDrawMesh(*m.mesh, BRIX_RF_BLEND_SCREEN | BRIX_RF_NO_DEPTH_WRITE | BRIX_RF_NO_CULL);
    } else {
        // The layers in the scenes' order, each present one on the next unit.
        const Texture* layers[3] = {nullptr, nullptr, nullptr};
        uint32_t flags[3] = {0, 0, 0},
                 combine[3] = {BRIX_COMBINE_DOT3, BRIX_COMBINE_MODULATE, BRIX_COMBINE_MODULATE};
        int n = 0;
        if (m.normals) layers[n++] = *m.normals;
        if (marble) {
            scene::setTexGenPlanes(1, 0, 0, 1, 0, 1, 0, 1);
            flags[n] = BRIX_TU_OBJECT_LINEAR;
            layers[n++] = texMarble;
        }
        if (m.colours) layers[n++] = *m.colours;
        if (!m.normals) combine[0] = BRIX_COMBINE_MODULATE;
        scene::setLightColour(light);
        brixBindTexture(texWhite, 0); // units 1 to 3 off; the layers turn theirs on
        brixBindLayers(texWhite, 0, layers[0], flags[0], layers[1], flags[1], layers[2], flags[2],
                       combine[0], combine[1], combine[2]);
        brixDrawMesh(*m.mesh, 0);
    }
    brixFinish();

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    brixReadPixels(0, 0, width, height, 3, 1, pixels.data());
    if (!writePng(outPath, pixels.data(), width, height, 3, true)) {
        std::fprintf(stderr, "modelpreview: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
