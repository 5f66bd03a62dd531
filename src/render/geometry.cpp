#include "render/geometry.h"

#include "render/glstate.h"

uint32_t brixCreateGeometry(const GeometryArrays* a) {
    GLuint list = glGenLists(1);
    if (!list) return 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a->positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, a->normals);
    if (a->texCoords) {
        for (int u = GLS_UNITS - 1; u >= 0; u--) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, 0, a->texCoords);
        }
    }
    if (a->colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, a->colours);
    }

    // Compiled, not drawn: the list holds its own copy of the vertices.
    glNewList(list, GL_COMPILE);
    if (a->indices)
        glDrawElements(GL_TRIANGLES, 3 * a->triangleCount, GL_UNSIGNED_INT, a->indices);
    else
        glDrawArrays(GL_TRIANGLES, 0, 3 * a->triangleCount);
    glEndList();

    if (a->texCoords) {
        for (int u = GLS_UNITS - 1; u >= 0; u--) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    return list;
}

void brixDrawGeometry(uint32_t geometry) {
    if (!geometry) return;
    glCallList(geometry);
    // A list leaves its last vertex's colour and coordinates current.
    glsForgetCurrentValues();
}

void brixDeleteGeometry(uint32_t geometry) {
    if (geometry) glDeleteLists(geometry, 1);
}
