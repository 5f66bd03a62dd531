// The render layer's drawing state for the code above it: switches, blend factors, the
// current colour, clearing, the matrix stacks and the framebuffer queries, in the engine's
// own words. The render layer remembers what is set and passes on only changes.
#pragma once

#include <cstdint>

// Switches, as named bits; several may be given at once. Texture targets and coordinate
// generation act on the active texture unit.
enum : uint32_t {
    BRIX_CAP_BLEND = 0x01,
    BRIX_CAP_FOG = 0x02,
    BRIX_CAP_LIGHTING = 0x04,
    BRIX_CAP_DEPTH_TEST = 0x08,
    BRIX_CAP_CULL_FACE = 0x10,
    BRIX_CAP_TEXTURE_1D = 0x20,
    BRIX_CAP_TEXTURE_2D = 0x40,
    BRIX_CAP_TEXGEN_S = 0x80,
    BRIX_CAP_TEXGEN_T = 0x100,
    BRIX_CAP_ALPHA_TEST = 0x200
};

// Blend factors.
enum BrixBlendFactor {
    BRIX_FACTOR_ZERO,
    BRIX_FACTOR_ONE,
    BRIX_FACTOR_SRC_COLOR,
    BRIX_FACTOR_ONE_MINUS_SRC_COLOR,
    BRIX_FACTOR_SRC_ALPHA,
    BRIX_FACTOR_ONE_MINUS_SRC_ALPHA,
    BRIX_FACTOR_DST_ALPHA,
    BRIX_FACTOR_ONE_MINUS_DST_ALPHA
};

// The first texture unit's number in brixBindLayer's unit argument (unit u is
// BRIX_TEXTURE0 + u).
enum : unsigned { BRIX_TEXTURE0 = 0x84C0u };

// Matrix stacks.
enum { BRIX_MODELVIEW = 0, BRIX_PROJECTION = 1, BRIX_TEXTURE = 2 };

// Buffers to clear.
enum : uint32_t { BRIX_CLEAR_COLOR = 0x01, BRIX_CLEAR_DEPTH = 0x02 };

void brixEnable(uint32_t caps);
void brixDisable(uint32_t caps);
void brixBlendFunc(BrixBlendFactor source, BrixBlendFactor destination);
// The current vertex colour, for what is drawn next (also mid-batch, per vertex).
void brixColor4f(float r, float g, float b, float a);
// The texture unit that texture and texture-matrix calls act on, 0..3.
void brixActiveUnit(int unit);

void brixClearColor(float r, float g, float b, float a);
// Clears the given buffers (BRIX_CLEAR_*) inside the viewport's framebuffer.
void brixClear(uint32_t buffers);

// The matrix stacks, kept by the engine: modelview, projection and one texture matrix
// per unit (the active one). Operations multiply the current stack's top on the right.
void brixMatrixMode(int mode);
void brixLoadIdentity();
void brixLoadMatrixf(const float m[16]); // column-major
void brixMultMatrixf(const float m[16]);
void brixPushMatrix();
void brixPopMatrix();
void brixRotatef(float degrees, float x, float y, float z);
void brixScalef(float x, float y, float z);
void brixTranslatef(float x, float y, float z);
void brixOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
void brixPerspective(double fovy, double aspect, double zNear, double zFar);
void brixLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                double centerZ, double upX, double upY, double upZ);
// The top of a stack, column-major (BRIX_TEXTURE: the active unit's).
const float* brixTopMatrix(int mode);

// The context was made current afresh: forget what was set and take GL's initial state.
void brixResetRenderState();
// Something else talked to the GL: everything is sent again when next set.
void brixForgetRenderState();

// Framebuffer and driver facts.
struct FramebufferBits {
    int red, green, blue, alpha, depth, stencil;
};
FramebufferBits brixFramebufferBits();
// Samples a pixel of the framebuffer drawn into: 0 without multisampling.
int brixFramebufferSamples();
// The driver's name for the renderer it draws with (such as "llvmpipe (LLVM 15.0.6, 256
// bits)"); "" without a context.
const char* brixDriverRendererName();
int brixMaxTextureSize(); // 0 without a context
int brixTextureUnitCount();
// Reads width x height pixels from the framebuffer, rows bottom first, 3 (RGB) or 4 (RGBA)
// bytes a pixel, each row starting at a multiple of rowAlignment (1, 2, 4 or 8) bytes.
void brixReadPixels(int x, int y, int width, int height, int channels, int rowAlignment, void* out);
// Returns once the GL has done everything asked of it so far.
void brixFinish();
