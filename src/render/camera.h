// The camera record, fog and texture-matrix helpers.
#pragma once

#include "core/types.h"

struct Camera {
    Vec3 eye;
    Vec3 target;
    Vec3 up;
    Vec3 shift; // picture shift in normalised device units (x, y)
    float zNear;
    float zFar;
    float fov;  // vertical, degrees
    float roll; // degrees, counter-clockwise
};

Camera brixDefaultCamera(float d);
void brixApplyCamera(const Camera* cam);
void brixSetFog(const Color4* colour, float start, float end);
void brixScaleTextureMatrix(int unit, float sx, float sy, float sz);
void brixTranslateTextureMatrix(int unit, float tx, float ty, float tz);
