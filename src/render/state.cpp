/*
 * Turns the engine's bit masks and enums into GL values and hands them, with every matrix call, to
 * the gls layer; clearing, framebuffer and driver queries, pixel reads and finishing go to the GL
 * directly. brixResetRenderState reaches further than the rest: it resets the gls layer, forgets
 * render targets and then picks the backend for the context, in that order.
 */
#include "render/state.h"

#include "render/glstate.h"
#include "render/passes.h"
#include "render/renderer.h"

// Pairs each engine switch bit with its GL capability; brixEnable and brixDisable ignore any bit
// missing from this table.
static const struct {
    uint32_t bit;
    GLenum cap;
} capNames[] = {
    {BRIX_CAP_BLEND, GL_BLEND},
    {BRIX_CAP_FOG, GL_FOG},
    {BRIX_CAP_LIGHTING, GL_LIGHTING},
    {BRIX_CAP_DEPTH_TEST, GL_DEPTH_TEST},
    {BRIX_CAP_CULL_FACE, GL_CULL_FACE},
    {BRIX_CAP_TEXTURE_1D, GL_TEXTURE_1D},
    {BRIX_CAP_TEXTURE_2D, GL_TEXTURE_2D},
    {BRIX_CAP_TEXGEN_S, GL_TEXTURE_GEN_S},
    {BRIX_CAP_TEXGEN_T, GL_TEXTURE_GEN_T},
    {BRIX_CAP_ALPHA_TEST, GL_ALPHA_TEST},
};

static void setCaps(uint32_t caps, bool on) {
    // Every entry is tested, so a mask with several bits switches each one: BRIX_CAP_BLEND |
    // BRIX_CAP_FOG (0x03) sends GL_BLEND, then GL_FOG.
    for (const auto& c : capNames)
        if (caps & c.bit) glsSetEnabled(c.cap, on);
}

void brixEnable(uint32_t caps) {
    setCaps(caps, true);
}

void brixDisable(uint32_t caps) {
    setCaps(caps, false);
}

static GLenum factor(BrixBlendFactor f) {
    static const GLenum factors[] = {GL_ZERO,      GL_ONE,
                                     GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
    // The table follows BrixBlendFactor's declaration order. The unsigned cast turns a negative
    // value into a large one, so a single test sends anything outside 0..7 to GL_ONE.
    return (unsigned)f < sizeof factors / sizeof factors[0] ? factors[f] : GL_ONE;
}

void brixBlendFunc(BrixBlendFactor source, BrixBlendFactor destination) {
    glsBlendFunc(factor(source), factor(destination));
}

void brixActiveUnit(int unit) {
    glsActiveTexture(unit);
}

void brixClearColor(float r, float g, float b, float a) {
    glsClearColor(r, g, b, a);
}

void brixClear(uint32_t buffers) {
    GLbitfield mask = 0;
    if (buffers & BRIX_CLEAR_COLOR) mask |= GL_COLOR_BUFFER_BIT;
    if (buffers & BRIX_CLEAR_DEPTH) mask |= GL_DEPTH_BUFFER_BIT;
    // BRIX_CLEAR_COLOR | BRIX_CLEAR_DEPTH (0x03) becomes GL_COLOR_BUFFER_BIT |
    // GL_DEPTH_BUFFER_BIT; a mask with neither bit makes no GL call at all.
    if (mask) glClear(mask);
}

void brixMatrixMode(int mode) {
    glsMatrixMode(mode);
}

void brixLoadIdentity() {
    glsLoadIdentity();
}

void brixLoadMatrixf(const float m[16]) {
    glsLoadMatrix(m);
}

void brixMultMatrixf(const float m[16]) {
    glsMultMatrix(m);
}

void brixPushMatrix() {
    glsPushMatrix();
}

void brixPopMatrix() {
    glsPopMatrix();
}

void brixRotatef(float degrees, float x, float y, float z) {
    glsRotate(degrees, x, y, z);
}

void brixScalef(float x, float y, float z) {
    glsScale(x, y, z);
}

void brixTranslatef(float x, float y, float z) {
    glsTranslate(x, y, z);
}

void brixOrtho(double left, double right, double bottom, double top, double zNear, double zFar) {
    glsOrtho(left, right, bottom, top, zNear, zFar);
}

void brixPerspective(double fovy, double aspect, double zNear, double zFar) {
    glsPerspective(fovy, aspect, zNear, zFar);
}

void brixLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                double centerZ, double upX, double upY, double upZ) {
    glsLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}

const float* brixTopMatrix(int mode) {
    return glsTopMatrix(mode);
}

void brixResetRenderState() {
    glsReset();
    brixForgetRenderTargets();
    brixSelectRenderer();
}

// Unlike brixResetRenderState, this neither forgets render targets nor picks a backend.
void brixForgetRenderState() {
    glsForget();
}

FramebufferBits brixFramebufferBits() {
    // Zeros stand for any count the GL does not write.
    GLint v[6] = {0, 0, 0, 0, 0, 0};
    static const GLenum names[6] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                                    GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 6; i++)
        glGetIntegerv(names[i], &v[i]);
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

int brixFramebufferSamples() {
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples;
}

const char* brixDriverRendererName() {
    const char* name = (const char*)glGetString(GL_RENDERER);
    return name ? name : "";
}

int brixMaxTextureSize() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

int brixTextureUnitCount() {
    GLint units = 0;
#ifdef __EMSCRIPTEN__ // WebGL's units are those the programs sample
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
#else
    // Natively this is the count of fixed-function units, which need not equal the count of
    // program image units that WebGL reports.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
#endif
    return units;
}

void brixReadPixels(int x, int y, int width, int height, int channels, int rowAlignment,
                    void* out) {
    // Set at every read: the show reads rarely, and callers differ in what they need.
    glPixelStorei(GL_PACK_ALIGNMENT, rowAlignment);
    // Any channel count other than 3 reads RGBA, four bytes a pixel.
    glReadPixels(x, y, width, height, channels == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void brixFinish() {
    glFinish();
}
