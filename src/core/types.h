// Small value types shared by every subsystem.
#pragma once

struct Vec3 {
    float x, y, z;
};

struct Color4 {
    float r, g, b, a;
};
