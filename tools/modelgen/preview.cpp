// modelpreview: renders one model file with its maps the way its scene lights it (a DOT3
// normal map against the light vector held in the vertex colour, optionally modulated by
// a colour map), under a given model transform, camera and fog, to a PNG. Headless with
// SDL_VIDEODRIVER=offscreen.
//
// modelpreview <model.bin> <normals.jpg|-> <colors.jpg|-> <out.png> [options]
//   --rotate DEG X Y Z   model transform steps, applied like glRotatef in order
//   --translate X Y Z    likewise (and --scale X Y Z)
//   --eye X Y Z  --target X Y Z  --fov DEG  --shift X Y  --roll DEG
//   --light X Y Z        light vector in model space (normalised here)
//   --fog START END      black linear fog
//   --size W H  --background R G B  --wire (overlay the triangle edges)
//   --marble JPG         modulate by a texture generated from object x and y, as the
//                        scenes lay their marble over the heads
//   --spheremap JPG      instead of the maps: a sphere-mapped environment, added
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

struct ModelFile {
    int vertices = 0, faces = 0, seams = 0;
    std::vector<float> positions, texCoords;
    std::vector<int> indices;
};

bool loadModel(const char* path, ModelFile* m) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int32_t head[3];
    bool ok = std::fread(head, 4, 3, f) == 3;
    m->vertices = head[0];
    m->faces = head[1];
    m->seams = head[2];
    m->positions.resize(3 * static_cast<size_t>(m->vertices));
    m->texCoords.resize(3 * static_cast<size_t>(m->vertices));
    m->indices.resize(3 * static_cast<size_t>(m->faces));
    ok = ok && std::fread(m->positions.data(), 4, m->positions.size(), f) == m->positions.size();
    ok = ok && std::fread(m->texCoords.data(), 4, m->texCoords.size(), f) == m->texCoords.size();
    ok = ok && std::fread(m->indices.data(), 4, m->indices.size(), f) == m->indices.size();
    std::fclose(f);
    return ok;
}

GLuint loadTexture(const char* path) {
    int w, h, n;
    unsigned char* data = stbi_load(path, &w, &h, &n, 3);
    if (!data) {
        std::fprintf(stderr, "modelpreview: cannot read %s\n", path);
        std::exit(1);
    }
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows top first, row r at t = r / height, as the engine uploads them.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGB, GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    stbi_image_free(data);
    return name;
}

GLuint whiteTexture() {
    unsigned char px[4 * 16];
    std::memset(px, 255, sizeof px);
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}

enum StepKind { kRotate, kTranslate, kScale };

struct Step {
    StepKind kind;
    float a, x, y, z;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: modelpreview <model.bin> <normals.jpg|-> <colors.jpg|-> "
                             "<out.png> [options]\n");
        return 2;
    }
    const char* modelPath = argv[1];
    std::string normalsPath = argv[2], colorsPath = argv[3], marblePath, spherePath;
    const char* outPath = argv[4];
    std::vector<Step> steps;
    float eye[3] = {0, 0, -2}, target[3] = {0, 0, 0}, light[3] = {0, 0, -1};
    float fov = 60, shift[2] = {0, 0}, roll = 0, fogStart = -1, fogEnd = -1;
    float background[3] = {0.18f, 0.2f, 0.24f};
    int width = 960, height = 540;
    bool wire = false;
    for (int i = 5; i < argc; ++i) {
        auto f = [&](int k) { return static_cast<float>(std::atof(argv[i + k])); };
        std::string o = argv[i];
        if (o == "--rotate" && i + 4 < argc) {
            steps.push_back(Step{kRotate, f(1), f(2), f(3), f(4)});
            i += 4;
        } else if ((o == "--translate" || o == "--scale") && i + 3 < argc) {
            steps.push_back(Step{o == "--scale" ? kScale : kTranslate, 0, f(1), f(2), f(3)});
            i += 3;
        } else if (o == "--marble" && i + 1 < argc) {
            marblePath = argv[++i];
        } else if (o == "--spheremap" && i + 1 < argc) {
            spherePath = argv[++i];
        } else if (o == "--eye" && i + 3 < argc) {
            eye[0] = f(1), eye[1] = f(2), eye[2] = f(3);
            i += 3;
        } else if (o == "--target" && i + 3 < argc) {
            target[0] = f(1), target[1] = f(2), target[2] = f(3);
            i += 3;
        } else if (o == "--light" && i + 3 < argc) {
            light[0] = f(1), light[1] = f(2), light[2] = f(3);
            i += 3;
        } else if (o == "--fov" && i + 1 < argc) {
            fov = f(1);
            i += 1;
        } else if (o == "--roll" && i + 1 < argc) {
            roll = f(1);
            i += 1;
        } else if (o == "--shift" && i + 2 < argc) {
            shift[0] = f(1), shift[1] = f(2);
            i += 2;
        } else if (o == "--fog" && i + 2 < argc) {
            fogStart = f(1), fogEnd = f(2);
            i += 2;
        } else if (o == "--size" && i + 2 < argc) {
            width = std::atoi(argv[i + 1]), height = std::atoi(argv[i + 2]);
            i += 2;
        } else if (o == "--background" && i + 3 < argc) {
            background[0] = f(1), background[1] = f(2), background[2] = f(3);
            i += 3;
        } else if (o == "--wire") {
            wire = true;
        } else {
            std::fprintf(stderr, "modelpreview: unknown option %s\n", o.c_str());
            return 2;
        }
    }

    ModelFile model;
    if (!loadModel(modelPath, &model)) {
        std::fprintf(stderr, "modelpreview: cannot read %s\n", modelPath);
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "modelpreview: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("modelpreview", 0, 0, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "modelpreview: %s\n", SDL_GetError());
        return 1;
    }

    glViewport(0, 0, width, height);
    glClearColor(background[0], background[1], background[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(shift[0], shift[1], 0);
    gluPerspective(fov, static_cast<double>(width) / height, 0.1, 1000);
    glRotatef(roll, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0);
    for (const Step& s : steps) {
        if (s.kind == kRotate)
            glRotatef(s.a, s.x, s.y, s.z);
        else if (s.kind == kTranslate)
            glTranslatef(s.x, s.y, s.z);
        else
            glScalef(s.x, s.y, s.z);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    if (fogEnd > 0) {
        float black[4] = {0, 0, 0, 1};
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, black);
        glFogf(GL_FOG_START, fogStart);
        glFogf(GL_FOG_END, fogEnd);
    }

    // Unit 0: white modulated by the light colour; unit 1: DOT3 with the normal map;
    // unit 2: the colour map, modulating.
    float len = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    glColor4f(0.5f * light[0] / len + 0.5f, 0.5f * light[1] / len + 0.5f,
              0.5f * light[2] / len + 0.5f, 1);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, whiteTexture());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (normalsPath != "-") {
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, loadTexture(normalsPath.c_str()));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGB);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    }
    if (colorsPath != "-") {
        glActiveTexture(GL_TEXTURE2);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, loadTexture(colorsPath.c_str()));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    if (!marblePath.empty()) {
        const float planeS[4] = {1, 0, 0, 1}, planeT[4] = {0, 1, 0, 1};
        glActiveTexture(GL_TEXTURE3);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, loadTexture(marblePath.c_str()));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    if (!spherePath.empty()) {
        // The satellites: an environment by sphere mapping, added over the picture.
        for (int unit = 1; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glDisable(GL_TEXTURE_2D);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, loadTexture(spherePath.c_str()));
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_NORMALIZE);
        glColor4f(0.5f, 0.5f, 0.5f, 1);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    }
    glActiveTexture(GL_TEXTURE0);

    // Vertex normals as the engine makes them (the sphere map reads them); without the
    // seam pairs here, duplicates keep their own.
    std::vector<float> normals(model.positions.size(), 0.0f);
    for (int f = 0; f < model.faces; ++f) {
        const int* t = &model.indices[3 * f];
        const float* a = &model.positions[3 * t[0]];
        const float* b = &model.positions[3 * t[1]];
        const float* c = &model.positions[3 * t[2]];
        float u[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
        float v[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                      u[0] * v[1] - u[1] * v[0]};
        float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (l <= 0) continue;
        for (int k = 0; k < 3; ++k)
            for (int e = 0; e < 3; ++e)
                normals[3 * t[k] + e] += n[e] / l;
    }
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, model.positions.data());
    for (int unit = 0; unit < 4; ++unit) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_FLOAT, 0, model.texCoords.data());
    }
    glDrawElements(GL_TRIANGLES, 3 * model.faces, GL_UNSIGNED_INT, model.indices.data());

    if (wire) {
        for (int unit = 3; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glDisable(GL_TEXTURE_2D);
        }
        glDisable(GL_FOG);
        glColor4f(0, 0, 0, 1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(-1, -1);
        glDrawElements(GL_TRIANGLES, 3 * model.faces, GL_UNSIGNED_INT, model.indices.data());
    }
    glFinish();

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    bool ok = stbi_write_png(outPath, width, height, 3, pixels.data(), width * 3) != 0;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (!ok) std::fprintf(stderr, "modelpreview: cannot write %s\n", outPath);
    return ok ? 0 : 1;
}
