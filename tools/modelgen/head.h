// The human head as a signed-distance function, shared by the three head models. The head
// frame has +y up and the face looking down -z; the skull is about 0.9 tall, 0.6 wide.
#pragma once

#include "lib/vec.h"

struct HeadShape {
    double mouthOpen = 0; // 0 closed, 1 a full scream
    double browRaise = 0; // lifts and arches the brows
    double eyeSquint = 0; // 0 open eyes, 1 lids pressed shut
    double neckBottom = -0.62;
    double noseScale = 1;
    double earScale = 1;
    double jawWidth = 1;
    double lipFullness = 1;
};

double headDistance(const HeadShape& shape, Vec3d p);

// Landmarks in the head frame, used to place detail in the maps.
struct HeadLandmarks {
    Vec3d eyeLeft, eyeRight; // eyeball centres (left = -x)
    double eyeRadius;
    Vec3d mouthCentre; // centre of the lip line
    double mouthHalfWidth;
    double mouthHalfHeight; // opening half-height (0 when closed)
    Vec3d noseTip;
    double browY;
};
HeadLandmarks headLandmarks(const HeadShape& shape);
