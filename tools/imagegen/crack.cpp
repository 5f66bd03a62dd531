// crack.jpg: white with dark branching cracks, multiplied over the marble plane. The
// cracks are grown as jagged random walks that fork, thin out and stop when they run into
// an earlier crack; they are drawn on a torus, so the picture tiles.
#include <cmath>
#include <vector>

#include "lib/noise.h"
#include "pictures.h"

namespace {

struct Tip {
    float x, y, angle, width, length;
    int age;
    float heading; // the course the crack keeps returning to
};

struct CrackCanvas {
    Gray core;  // coverage of the open crack
    Gray stain; // grime soaked in along it
};

// A round-capped segment of radius r, antialiased, drawn with wrap-around.
void stroke(Gray& g, float ax, float ay, float bx, float by, float r, float strength) {
    float minX = std::fmin(ax, bx) - r - 2.f, maxX = std::fmax(ax, bx) + r + 2.f;
    float minY = std::fmin(ay, by) - r - 2.f, maxY = std::fmax(ay, by) + r + 2.f;
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); y++)
        for (int x = int(std::floor(minX)); x <= int(std::ceil(maxX)); x++) {
            float px = x + 0.5f - ax, py = y + 0.5f - ay;
            float t = len2 > 0.f ? clamp01f((px * dx + py * dy) / len2) : 0.f;
            float ex = px - t * dx, ey = py - t * dy;
            float d = std::sqrt(ex * ex + ey * ey);
            float cov = clamp01f(r + 0.5f - d) * strength;
            float& v = at(g, wrapIndex(x, g.w), wrapIndex(y, g.h));
            if (cov > v) v = cov;
        }
}

void grow(CrackCanvas& c, Rng& rng, Tip start) {
    std::vector<Tip> stack{start};
    const float step = 2.0f;
    while (!stack.empty()) {
        Tip t = stack.back();
        stack.pop_back();
        while (t.length > 0.f && t.width > 0.35f) {
            // Fractures run fairly straight: small jitter, now and then a sharp kink,
            // and a pull back towards the crack's course.
            t.angle += rngRange(rng, -0.14f, 0.14f);
            if (rngFloat(rng) < 0.05f) t.angle += rngRange(rng, -0.7f, 0.7f);
            t.angle += 0.06f * (t.heading - t.angle);
            t.heading += rngRange(rng, -0.02f, 0.02f);
            float nx = t.x + std::cos(t.angle) * step, ny = t.y + std::sin(t.angle) * step;
            // Running into an open crack ends this one there.
            bool hit = false;
            if (t.age > 8) {
                float lx = nx + std::cos(t.angle) * (t.width + 2.5f);
                float ly = ny + std::sin(t.angle) * (t.width + 2.5f);
                hit = sampleGray(c.core, lx, ly, true) > 0.5f;
            }
            float w = t.width * (0.8f + 0.4f * rngFloat(rng));
            stroke(c.core, t.x, t.y, nx, ny, 0.5f * w, 1.f);
            stroke(c.stain, t.x, t.y, nx, ny, 1.5f * w + 2.f, 1.f);
            t.x = nx;
            t.y = ny;
            t.age++;
            t.length -= step;
            t.width *= 0.9985f;
            if (hit) break;
            if (t.age > 4 && rngFloat(rng) < 0.02f) {
                float side = rngFloat(rng) < 0.5f ? -1.f : 1.f;
                Tip b = t;
                b.angle = t.angle + side * rngRange(rng, 0.45f, 1.1f);
                b.width = t.width * rngRange(rng, 0.45f, 0.7f);
                b.length = t.length * rngRange(rng, 0.3f, 0.7f);
                b.age = 0;
                b.heading = b.angle;
                stack.push_back(b);
                t.angle -= side * 0.15f; // the parent kinks away from its branch
            }
        }
    }
}

} // namespace

Image makeCrack() {
    const int size = 1024;
    CrackCanvas c{makeGray(size, size, 0.f), makeGray(size, size, 0.f)};
    Rng rng{20240611u};
    // A few long fractures, each spreading both ways from where it started.
    const int mains = 5;
    for (int i = 0; i < mains; i++) {
        float x = rngRange(rng, 0.f, size), y = rngRange(rng, 0.f, size);
        float a = rngRange(rng, 0.f, 6.2831853f);
        float width = rngRange(rng, 3.5f, 6.f), length = rngRange(rng, 450.f, 800.f);
        grow(c, rng, {x, y, a, width, length, 0, a});
        grow(c, rng, {x, y, a + 3.14159265f, width * 0.9f, length * 0.8f, 0, a + 3.14159265f});
    }
    // Short hairlines scattered in between.
    for (int i = 0; i < 14; i++) {
        float x = rngRange(rng, 0.f, size), y = rngRange(rng, 0.f, size);
        float a = rngRange(rng, 0.f, 6.2831853f);
        float width = rngRange(rng, 1.f, 1.8f), length = rngRange(rng, 60.f, 180.f);
        grow(c, rng, {x, y, a, width, length, 0, a});
    }
    blurGray(c.stain, 2.5f, true);
    blurGray(c.core, 0.5f, true);
    Image im = makeImage(size, size, {1, 1, 1});
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float grime = 0.5f + 0.5f * fbmTile(u, v, 16, 4, 0.5f, 301);
            Rgb col = {1.f, 1.f, 1.f};
            col = mix(col, Rgb{0.80f, 0.77f, 0.72f}, at(c.stain, x, y) * (0.35f + 0.4f * grime));
            col = mix(col, Rgb{0.10f, 0.09f, 0.085f}, clamp01f(at(c.core, x, y)));
            setPixel(im, x, y, col);
        }
    return im;
}
