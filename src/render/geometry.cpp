/*
 * Routes static geometry. Creation goes to the active backend; drawing and deletion go by the
 * handle, which gles2IsGeometry marks as a buffer set either backend can draw, and otherwise is a
 * display list. Handle 0 does nothing.
 */
#include "render/geometry.h"

#include "render/backend.h"
#include "render/glstate.h"

uint32_t brixCreateGeometry(const GeometryArrays* a) {
    return brixShaderBackendActive() ? gles2CreateGeometry(a) : gl1CreateGeometry(a);
}

void brixDrawGeometry(uint32_t geometry) {
    if (!geometry) return;
    if (gles2IsGeometry(geometry))
        gles2DrawGeometry(geometry, brixShaderBackendActive());
    else
        gl1DrawGeometry(geometry);
    // A list leaves its last vertex's colour and coordinates current.
    glsForgetCurrentValues();
}

void brixDeleteGeometry(uint32_t geometry) {
    if (!geometry) return;
    if (gles2IsGeometry(geometry))
        gles2DeleteGeometry(geometry);
    else
        gl1DeleteGeometry(geometry);
}
