// Renders the branch models under their scenes' transforms, cameras and DOT3 light to PNG
// pictures, headless (SDL_VIDEODRIVER=offscreen). Not part of the build's content.
//   branch_preview <models dir> <data dir> <out dir>
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr double kPi = 3.141592653589793;

// Counts come from the file header: vc vertices, fc faces and sc seam pairs. faces are the drawn
// triangles, smooth gives per face the vertex indices whose normals it adds to, and each seam pair
// names a vertex and the vertex it copies its normal from.
struct Model {
    int vc = 0, fc = 0, sc = 0;
    std::vector<float> pos, tex, nrm;
    std::vector<int> faces, smooth, seams;
};

// Reads, as 4-byte values in file order, three counts, then vc position triples, vc texture
// triples, fc face triples, fc smooth triples and sc seam pairs. It returns false if the file
// cannot be opened or any block is short.
bool loadModel(const std::string& path, Model& m) {
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    int32_t h[3];
    bool ok = std::fread(h, 4, 3, fp) == 3;
    m.vc = h[0], m.fc = h[1], m.sc = h[2];
    m.pos.resize(3 * size_t(m.vc));
    m.tex.resize(3 * size_t(m.vc));
    m.faces.resize(3 * size_t(m.fc));
    m.smooth.resize(3 * size_t(m.fc));
    m.seams.resize(2 * size_t(m.sc));
    // Once a read comes up short, the later reads are skipped.
    ok = ok && std::fread(m.pos.data(), 4, m.pos.size(), fp) == m.pos.size();
    ok = ok && std::fread(m.tex.data(), 4, m.tex.size(), fp) == m.tex.size();
    ok = ok && std::fread(m.faces.data(), 4, m.faces.size(), fp) == m.faces.size();
    ok = ok && std::fread(m.smooth.data(), 4, m.smooth.size(), fp) == m.smooth.size();
    ok = ok && std::fread(m.seams.data(), 4, m.seams.size(), fp) == m.seams.size();
    std::fclose(fp);
    // Normals as the engine makes them: unit face normals summed over the smooth faces,
    // copied to the duplicates.
    m.nrm.assign(3 * size_t(m.vc), 0.0f);
    // Each face adds its cross product divided by its own length, so every face adds a unit vector
    // whatever its area. A vertex between two perpendicular faces of areas 1 and 100 therefore
    // gets a normal at 45 degrees to both.
    for (int f = 0; f < m.fc; ++f) {
        const int* t = &m.smooth[3 * size_t(f)];
        float* a = &m.pos[3 * size_t(t[0])];
        float* b = &m.pos[3 * size_t(t[1])];
        float* c = &m.pos[3 * size_t(t[2])];
        // Edges from c, so the cross product follows the winding a, b, c.
        float u[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
        float v[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                      u[0] * v[1] - u[1] * v[0]};
        float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                m.nrm[3 * size_t(t[k]) + j] += n[j] / l;
    }
    // This runs after the sums and before normalising: the first vertex of each pair takes the
    // second's sum, so both end with the same unit normal across the texture seam.
    for (int s = 0; s < m.sc; ++s)
        for (int j = 0; j < 3; ++j)
            m.nrm[3 * size_t(m.seams[2 * s]) + j] = m.nrm[3 * size_t(m.seams[2 * s + 1]) + j];
    for (int v = 0; v < m.vc; ++v) {
        float* n = &m.nrm[3 * size_t(v)];
        float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int j = 0; j < 3; ++j)
            n[j] /= l;
    }
    return ok;
}

// Leaves the new texture bound to the active unit.
GLuint uploadRgb(const std::vector<unsigned char>& rgb, int w, int h) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Set before glTexImage2D so the mipmap chain is built from this upload.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are 3*w bytes and need not be 4-aligned; w = 5 gives 15-byte rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return t;
}

// Returns 0 when the file cannot be opened. Decode errors go to libjpeg's standard error manager,
// whose default handler ends the program.
GLuint loadJpeg(const std::string& path) {
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return 0;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, fp);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    int w = int(cinfo.output_width), h = int(cinfo.output_height);
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is decoded straight into its row of the RGB buffer, at the row
        // output_scanline names.
        JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * w * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(fp);
    // Rows top first at t = 0, as the engine loads them.
    return uploadRgb(rgb, w, h);
}

// A stand-in environment picture for the sphere-mapped satellites: sky, horizon, ground
// and a few bright spots.
GLuint makeEnvironment() {
    // u and v run over pixel centres in (-1, 1); x = 0 gives u of about -0.996.
    const int n = 256;
    std::vector<unsigned char> rgb(n * n * 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double u = (x + 0.5) / n * 2 - 1, v = (y + 0.5) / n * 2 - 1;
            // Sky fills v < 0 and brightens upward: at v = -1 it reaches (160, 190, 230). Below
            // the horizon the ground colour replaces it.
            double sky = std::max(0.0, -v);
            double r = 40 + 120 * sky, g = 60 + 130 * sky, b = 50 + 180 * sky;
            if (v > 0) r = 60 + 50 * v, g = 50 + 35 * v, b = 30;
            for (int s = 0; s < 4; ++s) {
                // Four Gaussian spots with fixed centres, e.g. s = 0 at (0.5, 0); a spot adds
                // about 94 at distance 0.13 from its centre. The sum can pass 255, hence the
                // clamps.
                double cx = std::cos(s * 1.7) * 0.5, cy = std::sin(s * 2.3) * 0.5;
                double d = (u - cx) * (u - cx) + (v - cy) * (v - cy);
                double spot = 255 * std::exp(-d * 60);
                r += spot, g += spot, b += spot;
            }
            unsigned char* p = &rgb[(size_t(y) * n + x) * 3];
            p[0] = (unsigned char)std::min(255.0, r);
            p[1] = (unsigned char)std::min(255.0, g);
            p[2] = (unsigned char)std::min(255.0, b);
        }
    return uploadRgb(rgb, n, n);
}

struct Camera {
    // fov is in degrees for gluPerspective, shiftX moves the picture sideways after projection,
    // and roll turns the view in degrees about the viewing axis.
    double eye[3], target[3], fov, zNear, zFar, shiftX, roll;
};

void applyCamera(const Camera& c, int x, int y, int w, int h) {
    glViewport(x, y, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The translation acts on clip coordinates, so after the divide x moves by shiftX in
    // normalised units; -0.2 moves the picture left by a tenth of the viewport width.
    glTranslated(c.shiftX, 0, 0);
    // The aspect ratio is fixed at 16:9, matching both the 640x360 tiles and the full 1280x720
    // view.
    gluPerspective(c.fov, 16.0 / 9.0, c.zNear, c.zFar);
    glRotated(c.roll, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The modelview is left holding only the look-at, so callers multiply model transforms onto
    // it.
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], 0, 1, 0);
}

void drawModel(const Model& m) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m.pos.data());
    glNormalPointer(GL_FLOAT, 0, m.nrm.data());
    // Texture coordinates come as three floats per vertex, as stored in the file.
    glTexCoordPointer(3, GL_FLOAT, 0, m.tex.data());
    // int indices are passed as GL_UNSIGNED_INT; the arrays point into the Model's vectors, which
    // are read during this call.
    glDrawElements(GL_TRIANGLES, 3 * m.fc, GL_UNSIGNED_INT, m.faces.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Per-pixel light as the scenes make it: the light vector (model space) in the vertex
// colour, DOT3 with the normal map.
void bindDot3(GLuint normals, const double light[3], double grey) {
    // The light is normalised and each component mapped from [-1, 1] to [0, 1] in the primary
    // colour; (0, 0, -1) becomes (0.5, 0.5, 0). GL_DOT3_RGB expands both colour and map texel back
    // and writes their dot product to all three channels.
    double l = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    glColor4d(0.5 * light[0] / l + 0.5, 0.5 * light[1] / l + 0.5, 0.5 * light[2] / l + 0.5, 1);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, normals);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    // Unit 1: a constant grey, standing in for the scenes' noise and marble layers.
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    // The normal map is bound here only so the unit is enabled; the unit's combiner reads just the
    // previous result and the constant colour.
    glBindTexture(GL_TEXTURE_2D, normals);
    GLfloat c[4] = {GLfloat(grey), GLfloat(grey), GLfloat(grey), 1};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    // Leaves unit 0 active for the calls that follow.
    glActiveTexture(GL_TEXTURE0);
}

// Turns off both units and the sphere-map generation from the satellite pass, so each draw starts
// from the same state.
void unbind() {
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void fog(double end) {
    if (end <= 0) {
        glDisable(GL_FOG);
        return;
    }
    GLfloat black[4] = {0, 0, 0, 1};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, black);
    glFogf(GL_FOG_START, 0);
    // Linear fog to black from eye distance 0 to end: with end 8, a point at distance 4 keeps half
    // its colour.
    glFogf(GL_FOG_END, GLfloat(end));
}

bool savePng(const std::string& path, int w, int h) {
    std::vector<unsigned char> px(size_t(w) * h * 3), flipped(px.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[size_t(y) * w * 3], &px[size_t(h - 1 - y) * w * 3], size_t(w) * 3);
    return stbi_write_png(path.c_str(), w, h, 3, flipped.data(), w * 3) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <models dir> <data dir> <out dir>\n", argv[0]);
        return 2;
    }
    std::string models = argv[1], data = argv[2], out = argv[3];
    // A window of 2x2 tiles, each 640x360.
    const int tw = 640, th = 360, W = 2 * tw, H = 2 * th;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // Set before the window and context are created, which is when it takes effect.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* win =
        SDL_CreateWindow("preview", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win || !SDL_GL_CreateContext(win)) {
        std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
        return 1;
    }
    Model m4, m6, m7;
    if (!loadModel(models + "/model4.bin", m4) || !loadModel(models + "/model6.bin", m6) ||
        !loadModel(models + "/model7.bin", m7)) {
        std::fprintf(stderr, "cannot read the models\n");
        return 1;
    }
    GLuint hand = loadJpeg(data + "/treehand_normals.jpg");
    GLuint tree = loadJpeg(data + "/treee_normals.jpg");
    GLuint env = makeEnvironment();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // Treehand: the scene's camera at a few moments; the model turned 180 degrees about z.
    glClearColor(0, 0, 0, 1);
    // glClear ignores the viewport, so one clear covers all four tiles, which then draw into their
    // own viewports.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const double as[4] = {0.0, 0.3, 0.55, 0.8};
    for (int i = 0; i < 4; ++i) {
        double a = as[i];
        // Every moment is below 1, so int(a) is 0 and k is 0, 3, 6, 9.
        int k = int(a) + 3 * i;
        // Distance from the axis swings with a: a = 0.3 gives Z = 4 + sin(0.45 pi), about 4.99.
        double Z = 4 + std::sin(1.5 * kPi * a);
        Camera c{{Z * std::sin(0.472 * a + 0.25 * k), 3 * std::sin(0.971 * a + k) - 1, -5},
                 {0, -1, -0.5},
                 60,
                 0.1,
                 50,
                 -0.2,
                 20 * std::sin(0.5 * kPi * a + k)};
        if (i == 0) c.eye[1] = -1, c.roll = 0;
        // Close views without fog: the whole hand, then the fingers.
        if (i == 2) c = {{0.4, -1, -3.4}, {0, -1.05, 0}, 60, 0.1, 50, 0, 0};
        if (i == 3) c = {{-0.3, 0.1, -1.3}, {0, -0.2, 0}, 60, 0.1, 50, 0, 0};
        // Column from i % 2; GL viewports count from the bottom, so i = 0, 1 use the top row (y =
        // th) and i = 2, 3 the bottom.
        applyCamera(c, (i % 2) * tw, (1 - i / 2) * th, tw, th);
        // Multiplied after the look-at, so the model turns about its own z axis before being
        // viewed.
        glRotated(180, 0, 0, 1);
        // The light circles in x and y as a advances and always has z = -1; bindDot3 normalises
        // it.
        double light[3] = {std::sin(2 * kPi * a), std::cos(2 * kPi * a), -1};
        // The first two tiles are the wide scene views with fog ending at 8; the close views have
        // none.
        fog(i < 2 ? 8 : 0);
        bindDot3(hand, light, 1.0);
        drawModel(m4);
        unbind();
    }
    savePng(out + "/treehand.png", W, H);
    // One large close view of the palm and fingers, for judging the bark.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        Camera c{{-0.2, -0.3, -1.6}, {0, -0.4, 0}, 50, 0.1, 50, 0, 0};
        applyCamera(c, 0, 0, W, H);
        glRotated(180, 0, 0, 1);
        double light[3] = {0.5, 0.7, -1};
        fog(0);
        bindDot3(hand, light, 1.0);
        drawModel(m4);
        unbind();
    }
    savePng(out + "/treehand_close.png", W, H);

    // Tree: the aargh scene's transforms at full growth, and close views.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < 4; ++i) {
        // s is the growth factor; at s = 1 every axis scales by 0.4, while 0.999 stretches y a
        // little more than x and z.
        double s = i == 0 ? 0.999 : 1.0;
        int k = i;
        // The eye circles the tree with k: k = 0 puts it at (0, 1.5, 1), k = 1 at about (1.43,
        // 1.5, 0.54).
        Camera c{{1.7 * std::sin(k), 1.5, std::cos(k)}, {0, 0.3, 0}, 40, 0.1, 200, 0.3, 0};
        if (i >= 2) {
            // Close views of the model on its own: front and from above.
            c = {{0, 1.1, i == 2 ? -3.2 : 2.6}, {0, 1.0, 0}, 45, 0.1, 200, 0, 0};
        }
        applyCamera(c, (i % 2) * tw, (1 - i / 2) * th, tw, th);
        // The light swings in x across the tiles: -0.5, -0.2, 0.1, 0.4.
        double light[3] = {-0.5 + 0.3 * i, 0.2, -1};
        if (i < 2) {
            // The three rotations together make a half turn about the y axis; the close views in
            // tiles 2 and 3 draw the model untransformed.
            glRotated(90, 1, 0, 0);
            glRotated(180, 0, 0, 1);
            glRotated(-90, 1, 0, 0);
            glTranslated(0, 0.2 * s, -0.5);
            glScaled(0.1 + 0.3 * s * s, 0.1 + 0.3 * std::sqrt(s), 0.1 + 0.3 * s * s);
        }
        bindDot3(tree, light, 1.0);
        drawModel(m6);
        unbind();
    }
    savePng(out + "/tree.png", W, H);

    // Satellite: sphere-mapped, blended (one, one minus source colour), no culling.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    for (int i = 0; i < 4; ++i) {
        // Spins of 0, 46.8, 93.6 and 140.4 degrees about y.
        double a = 0.13 * i;
        Camera c{{0, 0.2, -2.0}, {0, 0, 0}, 50, 0.1, 100, 0, 0};
        applyCamera(c, (i % 2) * tw, (1 - i / 2) * th, tw, th);
        glRotated(360 * a, 0, 1, 0);
        glRotated(180, 1, 0, 0);
        glScaled(3, 3, 3);
        // Applied first to the vertices, this cancels the 0.25 lift makeSatellite gives the
        // crystal, so it is scaled and turned about its own centre.
        glTranslated(0, -0.25, 0);
        glColor4d(0.5, 0.5, 0.5, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, env);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Sphere mapping makes s and t from eye-space positions and normals, replacing the stored
        // texture coordinates for those two.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        // Tiles 0 and 1 blend with depth writes off; tiles 2 and 3 draw the crystal opaque.
        if (i < 2) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
            glDepthMask(GL_FALSE);
        }
        drawModel(m7);
        // Blend and depth writes are reset after every tile, so the opaque tiles and later passes
        // get the defaults.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        unbind();
    }
    savePng(out + "/satellite.png", W, H);
    std::printf("wrote %s/treehand.png, tree.png, satellite.png\n", out.c_str());
    return 0;
}
