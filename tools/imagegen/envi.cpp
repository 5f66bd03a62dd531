// envi.jpg: a bright, soft outdoor environment as a sphere map (the picture of a mirrored
// ball: the disc holds every direction, its centre the direction back towards the viewer,
// its rim the direction straight ahead).
//
// The GL's sphere-map coordinates put eye-space "up" at large t, and the first stored row
// is t = 0, so the file holds the ball upside down: ground in the top rows, sky in the
// bottom rows. On the heads the sky then reflects from surfaces that face up.
#include <cmath>

#include "lib/noise.h"
#include "pictures.h"

namespace {

struct Dir {
    float x, y, z;
};

Dir normalized(float x, float y, float z) {
    float l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
}

float dot(Dir a, Dir b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Radiance seen along an eye-space direction (x right, y up, z towards the viewer).
Rgb environment(Dir d) {
    const Dir sun = normalized(-0.55f, 0.50f, 0.62f);
    const Dir softbox = normalized(0.80f, 0.28f, 0.45f);
    const Dir rim = normalized(0.25f, 0.35f, -0.90f);
    float el = std::asin(std::fmax(-1.f, std::fmin(1.f, d.y)));

    // Distant hills: their outline depends only on the azimuth (noise on the circle).
    float az = std::atan2(d.x, d.z);
    float hills = 0.035f + 0.06f * (0.5f + 0.5f * fbm3(std::cos(az) * 2.f, std::sin(az) * 2.f, 0.f,
                                                       4, 0.5f, 201));
    Rgb c;
    if (el > 0.f) {
        float t = std::pow(el / 1.5708f, 0.6f);
        c = mix(Rgb{0.98f, 0.95f, 0.88f}, Rgb{0.48f, 0.66f, 0.95f}, t);
        // Soft cumulus: stronger at middle heights, thin near the horizon and zenith.
        float cloud = fbm3(d.x * 2.5f, d.y * 4.f, d.z * 2.5f, 5, 0.5f, 202);
        float amount = smoothstepf(0.0f, 0.45f, cloud) * smoothstepf(0.02f, 0.25f, el) *
                       smoothstepf(1.5f, 0.7f, el);
        c = mix(c, Rgb{0.99f, 0.98f, 0.96f}, 0.8f * amount);
        if (el < hills) {
            float depth = (hills - el) / hills;
            Rgb hill = mix(Rgb{0.72f, 0.76f, 0.82f}, Rgb{0.52f, 0.58f, 0.58f}, depth);
            c = mix(c, hill, smoothstepf(0.f, 0.004f, hills - el));
        }
    } else {
        // Meadow to earth: darker and warmer downwards.
        float t = std::pow(-el / 1.5708f, 0.5f);
        float n = fbm3(d.x * 6.f, d.y * 6.f, d.z * 6.f, 5, 0.5f, 203);
        c = mix(Rgb{0.74f, 0.72f, 0.60f}, Rgb{0.46f, 0.43f, 0.36f}, t);
        c = c * (1.f + 0.12f * n);
        // Haze where the ground meets the horizon.
        c = mix(c, Rgb{0.85f, 0.86f, 0.85f}, std::exp(el * 25.f) * 0.8f);
    }
    // Light sources: a low sun behind the viewer's left shoulder, a broad soft panel on
    // the right and a cool rim light from ahead.
    float s = dot(d, sun);
    float sunAngle = std::acos(std::fmin(1.f, s));
    c = c + Rgb{1.0f, 0.85f, 0.6f} * (0.55f * std::exp(-sunAngle * sunAngle / 0.08f));
    c = c + Rgb{1.0f, 0.95f, 0.85f} * (2.0f * smoothstepf(0.075f, 0.05f, sunAngle));
    // The panel: a soft-edged rectangle, wider than tall, in its own frame.
    const Dir across = normalized(softbox.z, 0.f, -softbox.x);
    const Dir upward = {softbox.y * across.z - softbox.z * across.y,
                        softbox.z * across.x - softbox.x * across.z,
                        softbox.x * across.y - softbox.y * across.x};
    float facing = dot(d, softbox);
    if (facing > 0.f) {
        float a = dot(d, across) / facing, b = dot(d, upward) / facing;
        float panel =
            smoothstepf(0.30f, 0.22f, std::fabs(a)) * smoothstepf(0.20f, 0.13f, std::fabs(b));
        c = mix(c, Rgb{1.0f, 0.99f, 0.97f}, 0.85f * panel);
    }
    c = c + Rgb{0.55f, 0.7f, 1.0f} * (0.35f * std::pow(std::fmax(0.f, dot(d, rim)), 6.f));
    return c;
}

} // namespace

Image makeEnvi() {
    const int size = 512, ss = 2;
    Image im = makeImage(size, size, {0, 0, 0});
    for (int row = 0; row < size; row++)
        for (int col = 0; col < size; col++) {
            Rgb sum = {0, 0, 0};
            for (int sy = 0; sy < ss; sy++)
                for (int sx = 0; sx < ss; sx++) {
                    float s = (col + (sx + 0.5f) / ss) / size;
                    float t = (row + (sy + 0.5f) / ss) / size; // row 0 is t = 0
                    float nx = 2.f * s - 1.f, ny = 2.f * t - 1.f;
                    float r2 = nx * nx + ny * ny;
                    // Outside the disc repeat the rim (straight ahead), so filtering
                    // near the edge never mixes in anything else.
                    if (r2 > 0.9999f) {
                        float k = std::sqrt(0.9999f / r2);
                        nx *= k;
                        ny *= k;
                        r2 = 0.9999f;
                    }
                    float nz = std::sqrt(1.f - r2);
                    // Reflect the view ray (0, 0, -1) about the ball's normal.
                    Dir d = normalized(2.f * nz * nx, 2.f * nz * ny, 2.f * nz * nz - 1.f);
                    sum = sum + environment(d);
                }
            Rgb c = sum * (1.f / (ss * ss));
            setPixel(im, col, row, {clamp01f(c.r), clamp01f(c.g), clamp01f(c.b)});
        }
    return im;
}
