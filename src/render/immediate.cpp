#include "render/immediate.h"

#include <vector>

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

void brixEnd() {
    if (!batch.open) return;
    batch.open = false;
    const std::vector<Vertex>& v = batch.vertices;
    if (!v.empty()) {
        const GLsizei stride = sizeof(Vertex);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, v[0].position);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, v[0].colour);
        for (int u = 0; u < GLS_UNITS; u++) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, v[0].texCoord[u]);
        }
        glDrawArrays(batch.primitive, 0, (GLsizei)v.size());
        for (int u = GLS_UNITS - 1; u >= 0; u--) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        // GL leaves the current values undefined after drawing arrays of them.
        glsForgetCurrentValues();
    }
    // What was given last stays current, for whatever is drawn next.
    glsColor(batch.colour);
    for (int u = 0; u < GLS_UNITS; u++)
        glsTexCoord(u, batch.texCoord[u][0], batch.texCoord[u][1]);
}
