// The fixed-function backend: vertex arrays through the client state, display lists, and
// GLU's mipmaps.
#include "render/backend.h"
#include "render/glstate.h"
#include "render/geometry.h"

// The pointers walk the packed vertex in order. E.g. a colour plus units 0 and 2 give 11 floats
// and a 44-byte stride, with unit 0 at float 7 and unit 2 at float 9.
void gl1DrawBatch(const BatchArrays& b) {
    const GLsizei stride = b.floats * (GLsizei)sizeof(float);
    const float* at = b.packed;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, at);
    at += 3;
    if (b.colourArray) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, at);
        at += 4;
    }
    for (int u = 0; u < GLS_UNITS; u++) {
        if (!b.texCoordArray[u]) continue;
        glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, at);
        at += 2;
    }
    glDrawArrays(b.primitive, 0, (GLsizei)b.count);
    // Every array enabled above is disabled and the client unit is put back to 0, so the next
    // caller starts from only the arrays it enables itself.
    for (int u = GLS_UNITS - 1; u >= 0; u--) {
        if (!b.texCoordArray[u]) continue;
        glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    if (b.colourArray) glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Units are walked downwards so that the last one made client-active is unit 0. Every unit reads
// the same three coordinates, and colours give three components, so alpha defaults to 1.
void gl1SetMeshArrays(const MeshArrayPointers& m) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, m.stride, m.positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, m.stride, m.normals);
    if (m.hasTexCoords)
        for (int u = GLS_UNITS - 1; u >= 0; u--) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, m.stride, m.texCoords);
        }
    if (m.hasColours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, m.stride, m.colours);
    }
}

void gl1ClearMeshArrays(const MeshArrayPointers& m) {
    if (m.hasTexCoords)
        for (int u = GLS_UNITS - 1; u >= 0; u--) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    // Disabled whether or not it was enabled; disabling an unused array has no effect.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

uint32_t gl1CreateGeometry(const GeometryArrays* a) {
    GLuint list = glGenLists(1);
    // With no list name available it returns 0 and compiles nothing.
    if (!list) return 0;
    MeshArrayPointers m = {0,
                           a->positions,
                           a->normals,
                           a->texCoords,
                           a->colours,
                           a->texCoords != nullptr,
                           a->colours != nullptr};
    // Set before glNewList: array set-up is not stored in a list but runs at once, and the draw
    // inside the list is recorded by reading these arrays at compile time.
    gl1SetMeshArrays(m);

    // Compiled, not drawn: the list holds its own copy of the vertices.
    glNewList(list, GL_COMPILE);
    if (a->indices)
        glDrawElements(GL_TRIANGLES, 3 * a->triangleCount, GL_UNSIGNED_INT, a->indices);
    else
        glDrawArrays(GL_TRIANGLES, 0, 3 * a->triangleCount);
    glEndList();

    gl1ClearMeshArrays(m);
    return list;
}

void gl1DrawGeometry(uint32_t list) {
    glCallList(list);
}

void gl1DeleteGeometry(uint32_t list) {
    glDeleteLists(list, 1);
}

// Fills every level of the texture bound to GL_TEXTURE_2D, so the caller binds it first.
void gl1BuildMipmaps(int internalFormat, int width, int height, const void* rgba) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                      rgba);
}
