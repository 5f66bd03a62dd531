#include "render/immediate.h"

#include <cstddef>
#include <vector>

#include "render/backend.h"
#include "render/glstate.h"
#include "render/state.h"

namespace {

struct Vertex {
    float position[3];
    float colour[4];
    float texCoord[GLS_UNITS][2];
};

struct Batch {
    bool open = false;
    GLenum primitive = GL_TRIANGLES;
    std::vector<Vertex> vertices;
    std::vector<float> packed; // what the GL is given, kept to reuse its memory
    float colour[4];
    float texCoord[GLS_UNITS][2];
};

Batch batch;

} // namespace

void brixBegin(BrixPrimitive primitive) {
    static const GLenum primitives[] = {GL_TRIANGLES, GL_QUADS, GL_POLYGON};
    batch.open = true;
    batch.primitive = (unsigned)primitive < 3 ? primitives[primitive] : GL_TRIANGLES;
    batch.vertices.clear();
    const float* c = glsCurrentColor();
    for (int i = 0; i < 4; i++)
        batch.colour[i] = c[i];
    for (int u = 0; u < GLS_UNITS; u++) {
        const float* t = glsCurrentTexCoord(u);
        batch.texCoord[u][0] = t[0];
        batch.texCoord[u][1] = t[1];
    }
}

void brixColor4f(float r, float g, float b, float a) {
    const float c[4] = {r, g, b, a};
    if (batch.open) {
        for (int i = 0; i < 4; i++)
            batch.colour[i] = c[i];
        return;
    }
    glsColor(c);
}

void brixMultiTexCoord2f(int unit, float s, float t) {
    if (unit < 0 || unit >= GLS_UNITS) return;
    if (!batch.open) {
        glsTexCoord(unit, s, t);
        return;
    }
    batch.texCoord[unit][0] = s;
    batch.texCoord[unit][1] = t;
}

void brixTexCoord2f(float s, float t) {
    brixMultiTexCoord2f(0, s, t);
}

void brixVertex3f(float x, float y, float z) {
    if (!batch.open) return; // a vertex outside a batch draws nothing, as in GL
    Vertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    for (int i = 0; i < 4; i++)
        v.colour[i] = batch.colour[i];
    for (int u = 0; u < GLS_UNITS; u++) {
        v.texCoord[u][0] = batch.texCoord[u][0];
        v.texCoord[u][1] = batch.texCoord[u][1];
    }
    batch.vertices.push_back(v);
}

void brixVertex2f(float x, float y) {
    brixVertex3f(x, y, 0.0f);
}

// Whether an attribute differs between the vertices (given as float offsets into Vertex).
static bool varies(const std::vector<Vertex>& v, size_t offset, int count) {
    const float* first = (const float*)&v[0] + offset;
    for (size_t i = 1; i < v.size(); i++) {
        const float* f = (const float*)&v[i] + offset;
        for (int k = 0; k < count; k++)
            if (!(f[k] == first[k])) return true;
    }
    return false;
}

void brixEnd() {
    if (!batch.open) return;
    batch.open = false;
    const std::vector<Vertex>& v = batch.vertices;
    if (!v.empty()) {
        // What is the same at every vertex goes as a current value, as immediate mode
        // would have it; only what changes from vertex to vertex is an array.
        const size_t colourAt = offsetof(Vertex, colour) / sizeof(float);
        const bool colourArray = varies(v, colourAt, 4);
        if (!colourArray) glsColor(v[0].colour);
        bool texCoordArray[GLS_UNITS];
        for (int u = 0; u < GLS_UNITS; u++) {
            const size_t at = offsetof(Vertex, texCoord) / sizeof(float) + 2 * u;
            texCoordArray[u] = varies(v, at, 2);
            if (!texCoordArray[u]) glsTexCoord(u, v[0].texCoord[u][0], v[0].texCoord[u][1]);
        }
        // Packed: the position and then only the attributes that are arrays, so the GL
        // copies no more than it reads.
        int floats = 3 + (colourArray ? 4 : 0);
        for (bool a : texCoordArray)
            floats += a ? 2 : 0;
        std::vector<float>& packed = batch.packed;
        packed.resize(v.size() * (size_t)floats);
        float* out = packed.data();
        for (const Vertex& vertex : v) {
            for (int k = 0; k < 3; k++)
                *out++ = vertex.position[k];
            if (colourArray)
                for (int k = 0; k < 4; k++)
                    *out++ = vertex.colour[k];
            for (int u = 0; u < GLS_UNITS; u++)
                if (texCoordArray[u]) {
                    *out++ = vertex.texCoord[u][0];
                    *out++ = vertex.texCoord[u][1];
                }
        }
        BatchArrays arrays = {batch.primitive, packed.data(), floats,
                              (int)v.size(),   colourArray,   {}};
        for (int u = 0; u < GLS_UNITS; u++)
            arrays.texCoordArray[u] = texCoordArray[u];
        if (brixShaderBackendActive())
            gles2DrawBatch(arrays);
        else
            gl1DrawBatch(arrays);
        // GL leaves the current values undefined after drawing arrays of them.
        bool anyArray = colourArray;
        for (bool a : texCoordArray)
            anyArray = anyArray || a;
        if (anyArray) glsForgetCurrentValues();
    }
    // What was given last stays current, for whatever is drawn next.
    glsColor(batch.colour);
    for (int u = 0; u < GLS_UNITS; u++)
        glsTexCoord(u, batch.texCoord[u][0], batch.texCoord[u][1]);
}
