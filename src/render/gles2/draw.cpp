// The shader backend's drawing: immediate batches as triangles from a streamed vertex
// buffer, static geometry in vertex and index buffers, mipmaps by the engine's own box
// filter. Everything here is what GL ES 2.0 / WebGL also have.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/backend.h"
#include "core/hooks.h"
#include "render/glstate.h"
#include "render/geometry.h"
#include "render/gles2/gl2.h"
#include "render/gles2/programs.h"

namespace {

// Created on the first streamed draw and then refilled for every batch and own-triangle draw; it
// is 0 again after gles2ForgetContext, so the new context makes its own.
GLuint streamBuffer = 0;
// Mirrors the GL_ARRAY_BUFFER binding so repeated binds are skipped. It must follow every change,
// which is why it is reset when a bound buffer is deleted or the context is forgotten.
GLuint boundArrayBuffer = 0;
unsigned enabledArrays = 0; // generic attribute arrays switched on, one bit a slot
std::vector<float> triangles;

void bindArrayBuffer(GLuint name) {
    if (boundArrayBuffer == name) return;
    brix_glBindBuffer(GL_ARRAY_BUFFER, name);
    boundArrayBuffer = name;
}

// What each attribute slot holds as its current value (NaN: not known), so that only
// changes are sent: a changed current value makes the GL check its vertex set-up again.
float currentHeld[GLES2_TEXCOORD0 + GLS_UNITS][4];
// False until setCurrentValues first marks every slot NaN. memcmp compares bytes, so a NaN mark
// never matches a real value, and a -0.0 against a held 0.0 is sent again.
bool currentKnown = false;

// Only slots whose bit differs are touched: with slots 0 and 1 on and wanted 0b101, slot 1 is
// disabled, slot 2 enabled and slot 0 left alone. A single NaN in the held value is enough to make
// its next memcmp fail.
void setArrays(unsigned wanted) {
    for (int slot = 0; slot < GLES2_TEXCOORD0 + GLS_UNITS; slot++) {
        unsigned bit = 1u << slot;
        if ((wanted & bit) == (enabledArrays & bit)) continue;
        if (wanted & bit) {
            brix_glEnableVertexAttribArray((GLuint)slot);
            // Drawing from an array may leave the slot's current value undefined.
            currentHeld[slot][0] = NAN;
        } else
            brix_glDisableVertexAttribArray((GLuint)slot);
    }
    enabledArrays = wanted;
}

void setCurrent(int slot, const float v[4]) {
    if (currentKnown && memcmp(currentHeld[slot], v, 4 * sizeof(float)) == 0) return;
    brix_glVertexAttrib4fv((GLuint)slot, v);
    memcpy(currentHeld[slot], v, 4 * sizeof(float));
}

// The current values of what is not an array: the record's coordinates and the normal GL
// starts with. (A colour that is not an array is a uniform of the program.)
void setCurrentValues(const bool* texCoord) {
    // The first call, and the first after a context change, marks every held value unknown.
    if (!currentKnown) {
        for (auto& held : currentHeld)
            for (float& f : held)
                f = NAN;
        currentKnown = true;
    }
    // The normal is always (0, 0, 1), the value GL starts with. A unit with an array is skipped;
    // the others get the record's s and t, with r 0 and q 1.
    static const float normal[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    setCurrent(GLES2_NORMAL, normal);
    for (int u = 0; u < GLS_UNITS; u++) {
        if (texCoord && texCoord[u]) continue;
        const float* t = glsCurrentTexCoord(u);
        const float v[4] = {t[0], t[1], 0.0f, 1.0f};
        setCurrent(GLES2_TEXCOORD0 + u, v);
    }
}

// The triangles the fixed pipeline cuts quads and polygons into, with the same vertex
// order, so that the last vertex of each stays its provoking one.
void triangulate(const BatchArrays& b, std::vector<int>* order) {
    // Quads: vertices i..i+3 become (i, i+1, i+3) and (i+1, i+2, i+3). Polygons: a fan with vertex
    // 0 last, so 5 vertices give (1, 2, 0), (2, 3, 0), (3, 4, 0). Anything else is read as whole
    // triangles. Vertices after the last whole primitive are dropped, e.g. 6 quad vertices give
    // one quad.
    order->clear();
    if (b.primitive == GL_QUADS) {
        for (int i = 0; i + 3 < b.count; i += 4) {
            const int q[6] = {i, i + 1, i + 3, i + 1, i + 2, i + 3};
            order->insert(order->end(), q, q + 6);
        }
    } else if (b.primitive == GL_POLYGON) {
        for (int i = 0; i + 2 < b.count; i++) {
            const int t[3] = {i + 1, i + 2, 0};
            order->insert(order->end(), t, t + 3);
        }
    } else {
        for (int i = 0; i + 2 < b.count; i += 3)
            for (int k = 0; k < 3; k++)
                order->push_back(i + k);
    }
}

} // namespace

// Each vertex the triangles name is copied whole, so a quad's 4 vertices become 6; a quad with a
// colour and unit 0 (9 floats) uploads 54 floats. The attribute offsets then repeat the packed
// layout as byte offsets into the stream buffer.
void gles2DrawBatch(const BatchArrays& b) {
    // gles2Leave runs first, so the fixed pipeline finds none of this backend's programs, array
    // buffers or generic arrays in use.
    if (!gles2UseStateProgram(b.colourArray)) {
        // A program that does not compile: the fixed backend draws from here on.
        gles2Leave();
        glsSendFixedState();
        fprintf(stderr, "%s: warning: falling back to the fixed-function renderer\n",
                brixCaption());
        gl1DrawBatch(b);
        return;
    }
    static std::vector<int> order;
    triangulate(b, &order);
    // With fewer vertices than one primitive, e.g. two for triangles, nothing is uploaded or
    // drawn.
    if (order.empty()) return;
    triangles.resize(order.size() * (size_t)b.floats);
    float* out = triangles.data();
    for (int i : order) {
        memcpy(out, b.packed + (size_t)i * b.floats, (size_t)b.floats * sizeof(float));
        out += b.floats;
    }
    if (!streamBuffer) brix_glGenBuffers(1, &streamBuffer);
    bindArrayBuffer(streamBuffer);
    brix_glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(triangles.size() * sizeof(float)),
                      triangles.data(), GL_STREAM_DRAW);
    const GLsizei stride = b.floats * (GLsizei)sizeof(float);
    size_t at = 0;
    unsigned wanted = 1u << GLES2_POSITION;
    // An attribute pointer takes the buffer bound at that moment, which is why the stream buffer
    // is bound first; the pointer values are byte offsets into it.
    brix_glVertexAttribPointer(GLES2_POSITION, 3, GL_FLOAT, GL_FALSE, stride, (const void*)at);
    at += 3 * sizeof(float);
    if (b.colourArray) {
        wanted |= 1u << GLES2_COLOR;
        brix_glVertexAttribPointer(GLES2_COLOR, 4, GL_FLOAT, GL_FALSE, stride, (const void*)at);
        at += 4 * sizeof(float);
    }
    for (int u = 0; u < GLS_UNITS; u++) {
        if (!b.texCoordArray[u]) continue;
        wanted |= 1u << (GLES2_TEXCOORD0 + u);
        brix_glVertexAttribPointer(GLES2_TEXCOORD0 + u, 2, GL_FLOAT, GL_FALSE, stride,
                                   (const void*)at);
        at += 2 * sizeof(float);
    }
    // Arrays are switched only after their pointers are set; current values then go only to the
    // slots that are not arrays.
    setArrays(wanted);
    setCurrentValues(b.texCoordArray);
    glDrawArrays(GL_TRIANGLES, 0, (GLsizei)order.size());
}

// Triangles already made: a 2D position, then a 2D pair for each unit the float count has room
// for, e.g. 6 floats give units 0 and 1, and 4 floats unit 0 only. No program and no current value
// is set here; whatever program is in use draws them.
void gles2DrawOwnTriangles(const float* vertices, int count, int floats) {
    if (!streamBuffer) brix_glGenBuffers(1, &streamBuffer);
    bindArrayBuffer(streamBuffer);
    brix_glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)count * floats * (GLsizeiptr)sizeof(float),
                      vertices, GL_STREAM_DRAW);
    const GLsizei stride = floats * (GLsizei)sizeof(float);
    brix_glVertexAttribPointer(GLES2_POSITION, 2, GL_FLOAT, GL_FALSE, stride, (const void*)0);
    unsigned wanted = 1u << GLES2_POSITION;
    for (int u = 0; 2 + 2 * u < floats && u < GLS_UNITS; u++) {
        wanted |= 1u << (GLES2_TEXCOORD0 + u);
        brix_glVertexAttribPointer(GLES2_TEXCOORD0 + u, 2, GL_FLOAT, GL_FALSE, stride,
                                   (const void*)((2 + 2 * (size_t)u) * sizeof(float)));
    }
    setArrays(wanted);
    glDrawArrays(GL_TRIANGLES, 0, count);
}

// Geometry ------------------------------------------------------------------------------

namespace {

// One per created geometry; a deleted one is zeroed in place, so later handles keep their index.
struct Buffers {
    GLuint vertices, indices;
    int count;        // indices, or vertices when there are none
    GLenum indexType; // 0: no index buffer
    bool colours, texCoords;
};
std::vector<Buffers> geometries;
// A handle is this bit OR the index plus one, so the first geometry is 0x80000001 and no handle is
// 0.
const uint32_t BUFFER_GEOMETRY = 0x80000000u; // marks a handle as one of these

} // namespace

bool gles2IsGeometry(uint32_t geometry) {
    return (geometry & BUFFER_GEOMETRY) != 0;
}

// With coordinates and colours a vertex is 12 floats: position 0-2, normal 3-5, coordinates 6-8,
// colour 9-11. Without coordinates the colour moves to 6-8, as the colourAt in gles2DrawGeometry
// expects.
uint32_t gles2CreateGeometry(const GeometryArrays* a) {
    Buffers g = {};
    int n = a->vertexCount;
    g.colours = a->colours != nullptr;
    g.texCoords = a->texCoords != nullptr;
    // Interleaved: position, normal, then coordinates and colour where given.
    int floats = 6 + (g.texCoords ? 3 : 0) + (g.colours ? 3 : 0);
    std::vector<float> v((size_t)n * floats);
    for (int i = 0; i < n; i++) {
        float* o = &v[(size_t)i * floats];
        memcpy(o, a->positions + 3 * i, 3 * sizeof(float));
        memcpy(o + 3, a->normals + 3 * i, 3 * sizeof(float));
        o += 6;
        if (g.texCoords) {
            memcpy(o, a->texCoords + 3 * i, 3 * sizeof(float));
            o += 3;
        }
        if (g.colours) memcpy(o, a->colours + 3 * i, 3 * sizeof(float));
    }
    brix_glGenBuffers(1, &g.vertices);
    bindArrayBuffer(g.vertices);
    brix_glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(v.size() * sizeof(float)), v.data(),
                      GL_STATIC_DRAW);
    // The index count, or the vertex count when there are no indices; either way three per
    // triangle.
    g.count = 3 * a->triangleCount;
    if (a->indices) {
        brix_glGenBuffers(1, &g.indices);
        brix_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
        // 16-bit indices where they fit: ES 2.0 and WebGL 1 have 32-bit ones only by an
        // extension.
        if (n <= 65536) {
            // With at most 65536 vertices every valid index is at most 65535 and fits in 16 bits,
            // e.g. 1000 vertices store their indices in half the bytes.
            std::vector<uint16_t> small((size_t)g.count);
            for (int i = 0; i < g.count; i++)
                small[(size_t)i] = (uint16_t)a->indices[i];
            brix_glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(small.size() * 2), small.data(),
                              GL_STATIC_DRAW);
            g.indexType = GL_UNSIGNED_SHORT;
        } else {
            brix_glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)g.count * 4, a->indices,
                              GL_STATIC_DRAW);
            g.indexType = GL_UNSIGNED_INT;
        }
        brix_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    geometries.push_back(g);
    return BUFFER_GEOMETRY | (uint32_t)geometries.size();
}

void gles2DrawGeometry(uint32_t geometry, bool shader) {
    // Take off the marker, then subtract one: 0x80000003 is index 2. The bare marker gives
    // 0xFFFFFFFF, which is out of range like any handle past the list, so it draws nothing.
    uint32_t index = (geometry & ~BUFFER_GEOMETRY) - 1;
    if (index >= geometries.size()) return;
    const Buffers& g = geometries[index];
    if (!g.vertices) return;
    // The same fallback as for batches; this draw then goes on through the fixed pipeline below.
    if (shader && !gles2UseStateProgram(g.colours)) {
        gles2Leave();
        glsSendFixedState();
        fprintf(stderr, "%s: warning: falling back to the fixed-function renderer\n",
                brixCaption());
        shader = false;
    }
    int floats = 6 + (g.texCoords ? 3 : 0) + (g.colours ? 3 : 0);
    const GLsizei stride = floats * (GLsizei)sizeof(float);
    const size_t texAt = 6 * sizeof(float);
    const size_t colourAt = (g.texCoords ? 9 : 6) * sizeof(float);
    // For the fixed path the pointers are offsets into the bound vertex buffer, with the normal at
    // 12 bytes, matching the interleaved layout.
    const MeshArrayPointers fixedArrays = {stride,
                                           (const void*)0,
                                           (const void*)(3 * sizeof(float)),
                                           (const void*)texAt,
                                           (const void*)colourAt,
                                           g.texCoords != 0,
                                           g.colours != 0};
    bindArrayBuffer(g.vertices);
    if (g.indices) brix_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    if (shader) {
        unsigned wanted = 1u << GLES2_POSITION | 1u << GLES2_NORMAL;
        brix_glVertexAttribPointer(GLES2_POSITION, 3, GL_FLOAT, GL_FALSE, stride, (const void*)0);
        brix_glVertexAttribPointer(GLES2_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                                   (const void*)(3 * sizeof(float)));
        // Tells setCurrentValues which units to leave alone: all four when the geometry has
        // coordinates, none otherwise, so untextured geometry draws with the record's current
        // coordinates.
        bool texArrays[GLS_UNITS] = {g.texCoords, g.texCoords, g.texCoords, g.texCoords};
        if (g.texCoords)
            for (int u = 0; u < GLS_UNITS; u++) {
                wanted |= 1u << (GLES2_TEXCOORD0 + u);
                brix_glVertexAttribPointer(GLES2_TEXCOORD0 + u, 3, GL_FLOAT, GL_FALSE, stride,
                                           (const void*)texAt);
            }
        if (g.colours) {
            wanted |= 1u << GLES2_COLOR;
            // Three components; GL supplies 1 for the missing fourth.
            brix_glVertexAttribPointer(GLES2_COLOR, 3, GL_FLOAT, GL_FALSE, stride,
                                       (const void*)colourAt);
        }
        setArrays(wanted);
        setCurrentValues(texArrays);
    } else {
        // The fixed pipeline reads the same buffers through its client state.
        gl1SetMeshArrays(fixedArrays);
    }
    if (g.indexType)
        glDrawElements(GL_TRIANGLES, g.count, g.indexType, (const void*)0);
    else
        glDrawArrays(GL_TRIANGLES, 0, g.count);
    if (g.indices) brix_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Only the fixed path unbinds the vertex buffer, because gl1DrawBatch's pointers are memory
    // addresses that a bound buffer would turn into offsets. The shader path leaves it bound, and
    // the mirror skips the next rebind.
    if (!shader) {
        gl1ClearMeshArrays(fixedArrays);
        bindArrayBuffer(0);
    }
}

void gles2DeleteGeometry(uint32_t geometry) {
    uint32_t index = (geometry & ~BUFFER_GEOMETRY) - 1;
    if (index >= geometries.size()) return;
    Buffers& g = geometries[index];
    if (g.vertices) brix_glDeleteBuffers(1, &g.vertices);
    if (g.indices) brix_glDeleteBuffers(1, &g.indices);
    // GL unbinds a bound buffer when it is deleted, so the mirror must drop it too; otherwise the
    // next bind of a new buffer under that name would be skipped.
    if (boundArrayBuffer == g.vertices) boundArrayBuffer = 0;
    g = Buffers{};
}

// Every generic array off, no array buffer and no program; gles2ProgramUnbound is told the program
// is gone.
void gles2Leave() {
    setArrays(0);
    bindArrayBuffer(0);
    brix_glUseProgram(0);
    gles2ProgramUnbound();
}

// Names are only dropped, not deleted, since the old context's objects went with it.
void gles2ForgetContext() {
    gles2ForgetPrograms();
    gles2ForgetPasses();
    geometries.clear();
    streamBuffer = 0;
    boundArrayBuffer = 0;
    // The next setCurrentValues then sends every current value afresh.
    currentKnown = false;
    enabledArrays = 0;
}

// Mipmaps ---------------------------------------------------------------------------------

void gles2BuildMipmaps(int internalFormat, int width, int height, const void* rgba) {
    // Powers of two are tested with x & (x - 1) == 0, e.g. 256 & 255 is 0. Each pass uploads a
    // level and halves each side down to 1: 8 x 2 gives 8 x 2, 4 x 1, 2 x 1 and 1 x 1, four
    // levels.
    bool powers =
        width > 0 && height > 0 && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
    if (!powers) {
        // GLU rescales other sizes first; the show makes none.
        gl1BuildMipmaps(internalFormat, width, height, rgba);
        return;
    }
    std::vector<unsigned char> level((const unsigned char*)rgba,
                                     (const unsigned char*)rgba + (size_t)width * height * 4);
    std::vector<unsigned char> next;
    for (int l = 0;; l++) {
        glTexImage2D(GL_TEXTURE_2D, l, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
        if (width == 1 && height == 1) break;
        int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
        next.resize((size_t)w * h * 4);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                for (int c = 0; c < 4; c++) {
                    int v;
                    // GLU's box filter and its rounding: 2 x 2 texels with +2, a single
                    // row or column as a pair, truncated.
                    if (width > 1 && height > 1) {
                        // Row 2y, column 2x of the level: p[4] is the texel to its right, p[width
                        // * 4] the one below.
                        const unsigned char* p = &level[((size_t)(2 * y) * width + 2 * x) * 4 + c];
                        v = (p[0] + p[4] + p[(size_t)width * 4] + p[(size_t)width * 4 + 4] + 2) / 4;
                    } else {
                        size_t i = width > 1 ? (size_t)(2 * x) : (size_t)(2 * y);
                        const unsigned char* p = &level[i * 4 + c];
                        v = (p[0] + p[4]) / 2;
                    }
                    next[((size_t)y * w + x) * 4 + c] = (unsigned char)v;
                }
        level.swap(next);
        width = w;
        height = h;
    }
}
