// Small steps every scene repeats.
#pragma once

#include "render/immediate.h"
#include "render/state.h"
#include "render/texunit.h"
#include "core/math.h"

namespace scene {

const float pi = 3.141592653589793f;

// The light direction travels in the vertex colour, mapped from [-1, 1] to [0, 1], for
// the DOT3 stage of the normal map.
inline void setLightColour(Vec3 v) {
    brixNormalize(&v);
    brixColor4f(0.5f * v.x + 0.5f, 0.5f * v.y + 0.5f, 0.5f * v.z + 0.5f, 1.0f);
}

inline void setTexGenPlanes(float s0, float s1, float s2, float s3, float t0, float t1, float t2,
                            float t3) {
    texGenPlaneS[0] = s0;
    texGenPlaneS[1] = s1;
    texGenPlaneS[2] = s2;
    texGenPlaneS[3] = s3;
    texGenPlaneT[0] = t0;
    texGenPlaneT[1] = t1;
    texGenPlaneT[2] = t2;
    texGenPlaneT[3] = t3;
}

// One textured polygon on texture unit 0: four (s, t, x, y, z) corners.
inline void texturedPolygon(const float corners[4][5]) {
    brixBegin(BRIX_POLYGON);
    for (int i = 0; i < 4; i++) {
        brixTexCoord2f(corners[i][0], corners[i][1]);
        brixVertex3f(corners[i][2], corners[i][3], corners[i][4]);
    }
    brixEnd();
}

} // namespace scene
