// ovi.jpg: an old wooden double door seen straight on, the backdrop behind a face. The
// picture fills an 8 x 4 quad, so it is twice as wide as high and the door fills the
// middle, where the camera looks; stone jambs and an oak lintel frame it.
//
// Built as a height field and an albedo per material (weathered planks with traces of
// old paint, iron straps, rivets and ring pulls, stone, oak), then lit from the upper left
// with ambient occlusion from the height field. Edges are antialiased analytically.
#include <cmath>
#include <vector>

#include "lib/noise.h"
#include "pictures.h"

namespace {

const int kWidth = 1024, kHeight = 512, kScale = 1;
// Layout in stored pixels.
const float kJambLeft = 78.f, kJambRight = 946.f, kLintelBottom = 46.f, kSill = 494.f;
const float kMiddle = 512.f;
const int kPlanksPerLeaf = 6;
const float kStrapY[3] = {108.f, 270.f, 430.f};

enum Material { Stone, Oak, Wood, Iron };

struct Surface {
    Material material;
    float height; // pixels, towards the viewer
    Rgb albedo;
    float shine; // specular strength
};

float saturate(float x) {
    return clamp01f(x);
}

// Smooth 0..1 coverage of "inside" from a signed distance in pixels (negative inside).
float cover(float signedDistance, float pixel) {
    return saturate(0.5f - signedDistance / pixel);
}

float roundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    float dx = std::fabs(x - cx) - hx + r, dy = std::fabs(y - cy) - hy + r;
    float ox = std::fmax(dx, 0.f), oy = std::fmax(dy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(dx, dy), 0.f) - r;
}

// Weathered plank wood: long grain, growth rings, knots, splits and old paint.
Surface plank(float x, float y, int index, float left, float right) {
    uint32_t seed = hashU32(uint32_t(index) * 7919u + 17u);
    float local = x - left, width = right - left;
    // Knots: grain flows around them.
    float knotShift = 0.f, knotDark = 0.f;
    for (int k = 0; k < 3; k++) {
        uint32_t h = hashU32(seed + uint32_t(k) * 31u);
        if (hashFloat(h) < 0.35f) continue;
        float kx = left + width * (0.2f + 0.6f * hashFloat(h + 1));
        float ky = kLintelBottom + (kSill - kLintelBottom) * hashFloat(h + 2);
        float kr = 5.f + 7.f * hashFloat(h + 3);
        float dx = x - kx, dy = (y - ky) * 0.45f;
        float d2 = dx * dx + dy * dy;
        knotShift += 2.2f * kr * kr * dx / (d2 + kr * kr) / (1.f + std::sqrt(d2) / (3.f * kr));
        knotDark = std::fmax(
            knotDark, 0.7f * smoothstepf(kr, kr * 0.3f, std::sqrt(dx * dx + (y - ky) * (y - ky))));
    }
    float gx = local + knotShift + 14.f * gradientNoise2(y * 0.004f, float(index) * 3.1f, 0, seed);
    float grain = gradientNoise2(gx * 0.09f, y * 0.004f, 0, seed + 1) * 0.6f +
                  gradientNoise2(gx * 0.35f, y * 0.012f, 0, seed + 2) * 0.3f +
                  gradientNoise2(gx * 0.6f, y * 0.03f, 0, seed + 3) * 0.15f;
    float rings =
        std::fabs(std::sin(gx * 0.22f + 3.f * gradientNoise2(gx * 0.02f, y * 0.003f, 0, seed + 4)));
    float ringLine = std::pow(1.f - rings, 6.f);
    // Splits along the grain.
    float split = 0.f;
    for (int s = 0; s < 2; s++) {
        uint32_t h = hashU32(seed + 101u + uint32_t(s));
        float sx = left + width * (0.15f + 0.7f * hashFloat(h));
        float y0 = kLintelBottom + (kSill - kLintelBottom) * hashFloat(h + 1);
        float len = 40.f + 150.f * hashFloat(h + 2);
        float along = (y - y0) / len;
        if (along < 0.f || along > 1.f) continue;
        float w = 1.6f * std::sin(3.14159f * along);
        float wobble = 3.f * gradientNoise2(y * 0.05f, float(s), 0, h);
        split = std::fmax(split, smoothstepf(w + 0.6f, w - 0.6f, std::fabs(x - sx - wobble)));
    }
    Surface s;
    s.material = Wood;
    // Each plank is slightly cupped, its edges eased into the groove.
    float edge = std::fmin(local, width - local);
    float groove = smoothstepf(0.f, 5.f, edge);
    s.height = -5.f * (1.f - groove) + 0.6f * grain - 1.5f * split - 0.3f * ringLine +
               0.8f * std::sin(3.14159f * local / width) + 0.8f * hashFloat(seed + 9);
    // Sun-bleached silver-grey over brown, each plank a little different.
    Rgb brown = {0.36f, 0.26f, 0.17f}, silver = {0.55f, 0.52f, 0.47f};
    float bleach = saturate(0.45f + 0.35f * gradientNoise2(x * 0.006f, y * 0.004f, 0, 501) +
                            0.2f * (hashFloat(seed + 5) - 0.5f) - 0.25f * (y / kHeight));
    Rgb c = mix(brown, silver, bleach);
    c = c * (0.85f + 0.25f * grain - 0.25f * ringLine);
    c = mix(c, Rgb{0.16f, 0.10f, 0.06f}, 0.85f * knotDark);
    // Remains of blue-green paint, flaking off along the grain.
    float paint = fbm3(x * 0.012f, y * 0.006f, 0.5f, 5, 0.55f, 502) +
                  0.25f * gradientNoise2(gx * 0.15f, y * 0.02f, 0, seed + 6);
    float painted = smoothstepf(0.20f, 0.24f, paint);
    float paintEdge = smoothstepf(0.16f, 0.20f, paint) - painted;
    Rgb paintColour =
        mix(Rgb{0.30f, 0.40f, 0.40f}, Rgb{0.46f, 0.52f, 0.48f}, saturate(0.5f + grain));
    painted *= 0.8f; // worn thin: the wood shows through
    c = mix(c, paintColour, painted * (1.f - knotDark));
    c = c * (1.f - 0.35f * paintEdge);
    s.height += 0.5f * painted;
    c = c * (1.f - 0.75f * split);
    // Damp and dirt rising from the sill, a green tinge right at the bottom.
    float damp =
        smoothstepf(kSill - 90.f, kSill, y + 25.f * gradientNoise2(x * 0.02f, 0.f, 0, 503));
    c = mix(c, c * Rgb{0.55f, 0.52f, 0.45f}, damp);
    c = mix(c, Rgb{0.17f, 0.22f, 0.10f}, 0.35f * damp * damp);
    s.albedo = c;
    s.shine = 0.05f;
    return s;
}

// Stone jambs and sill: irregular blocks with recessed mortar.
Surface stone(float x, float y) {
    Surface s;
    s.material = Stone;
    const float course = 58.f;
    int row = int(std::floor(y / course));
    // Each course has its own block length and joint offset, so the jambs do not read
    // as brickwork.
    float offset = hashFloat(uint32_t(row) * 3u + 7u);
    float bw = 62.f + 40.f * hashFloat(uint32_t(row) * 3u + 8u);
    float bx = x / bw + offset;
    int col = int(std::floor(bx));
    float fx = (bx - col) * bw, fy = y - row * course;
    float mortar = std::fmin(std::fmin(fx, bw - fx), std::fmin(fy, course - fy));
    uint32_t h = hashInts(col, row, 0, 601);
    float rough = fbm3(x * 0.05f, y * 0.05f, float(h % 97), 5, 0.55f, 602);
    float block = smoothstepf(1.f, 5.f, mortar + 2.f * rough);
    s.height = -4.f + 4.f * block + 2.f * rough * block;
    Rgb tone = mix(Rgb{0.42f, 0.40f, 0.37f}, Rgb{0.52f, 0.49f, 0.44f}, hashFloat(h));
    tone = tone * (0.85f + 0.3f * rough);
    s.albedo = mix(Rgb{0.24f, 0.23f, 0.21f}, tone, block);
    s.shine = 0.02f;
    return s;
}

// The oak lintel: one heavy beam with horizontal grain and adze marks.
Surface oak(float x, float y) {
    Surface s;
    s.material = Oak;
    float grain = gradientNoise2(
        x * 0.006f, y * 0.18f + 2.f * gradientNoise2(x * 0.003f, y * 0.02f, 0, 701), 0, 702);
    float adze = gradientNoise2(x * 0.04f, y * 0.04f, 0, 703);
    float bottomEdge = smoothstepf(0.f, 6.f, kLintelBottom - y);
    s.height = 6.f * bottomEdge + 1.f * grain + 1.2f * adze;
    Rgb c = mix(Rgb{0.20f, 0.14f, 0.09f}, Rgb{0.32f, 0.23f, 0.15f}, saturate(0.5f + grain));
    s.albedo = c * (0.9f + 0.2f * adze);
    s.shine = 0.04f;
    return s;
}

// Coverage and height of the iron work at a point (0 coverage where there is none).
float ironwork(float x, float y, float pixel, float* height) {
    float best = 0.f, h = 0.f;
    auto add = [&](float cov, float hh) {
        if (cov > best) {
            best = cov;
            h = hh;
        }
    };
    for (int leaf = 0; leaf < 2; leaf++) {
        float outer = leaf == 0 ? kJambLeft + 4.f : kJambRight - 4.f;
        float dir = leaf == 0 ? 1.f : -1.f;
        for (float sy : kStrapY) {
            // Strap hinge: a band from the outer edge ending in a spear point.
            float along = (x - outer) * dir, length = 300.f;
            float half = 12.f;
            if (along > length - 60.f) {
                float t = (along - (length - 60.f)) / 60.f;
                half = t < 0.25f ? 12.f + 28.f * t : 19.f * (1.f - (t - 0.25f) / 0.75f);
            }
            float d = std::fmax(std::fabs(y - sy) - half, std::fmax(-along, along - length));
            float cov = cover(d, pixel);
            if (cov > 0.f) add(cov, 3.5f + 0.6f * smoothstepf(0.f, 4.f, -d));
            // Rivets along the strap.
            for (int r = 0; r < 5; r++) {
                float rx = outer + dir * (25.f + 55.f * r), rr = 5.5f;
                float dd = std::sqrt((x - rx) * (x - rx) + (y - sy) * (y - sy));
                float c2 = cover(dd - rr, pixel);
                if (c2 > 0.f)
                    add(1.f, 4.f + 3.f * std::sqrt(std::fmax(0.f, 1.f - (dd / rr) * (dd / rr))));
            }
            // The hinge pin on the jamb.
            float pin = roundedBox(x, y, outer - dir * 6.f, sy, 8.f, 26.f, 6.f);
            float cp = cover(pin, pixel);
            if (cp > 0.f)
                add(cp, 5.f + 3.f * std::cos(std::fmin(1.5f, std::fabs(x - (outer - dir * 6.f)) /
                                                                 8.f * 1.5f)));
        }
        // Ring pull on a square plate by the meeting stiles.
        float cx = kMiddle - dir * 46.f, cy = 268.f + 30.f;
        float plate = roundedBox(x, y, cx, cy - 30.f, 22.f, 22.f, 4.f);
        float cpl = cover(plate, pixel);
        if (cpl > 0.f) add(cpl, 2.5f);
        float ringR = 30.f, tube = 4.5f;
        float rd = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        float ring = std::fabs(rd - ringR) - tube;
        float cr = cover(ring, pixel);
        if (cr > 0.f)
            add(cr,
                7.f + 4.f * std::sqrt(std::fmax(0.f, 1.f - std::pow((rd - ringR) / tube, 2.f))));
    }
    // Keyhole escutcheon on the right leaf.
    float esc = roundedBox(x, y, kMiddle + 46.f, 360.f, 12.f, 26.f, 10.f);
    float ce = cover(esc, pixel);
    if (ce > 0.f) {
        float hole = std::fmin(
            std::sqrt((x - kMiddle - 46.f) * (x - kMiddle - 46.f) + (y - 352.f) * (y - 352.f)) -
                4.5f,
            roundedBox(x, y, kMiddle + 46.f, 362.f, 2.2f, 9.f, 1.f));
        add(ce, hole < 0.f ? -2.f : 3.f);
    }
    *height = h;
    return best;
}

} // namespace

Image makeOvi() {
    const int W = kWidth * kScale, H = kHeight * kScale;
    const float pixel = 1.f / kScale;
    Gray height = makeGray(W, H, 0.f);
    Image albedo = makeImage(W, H, {0, 0, 0});
    Gray shine = makeGray(W, H, 0.f);
    Gray ironMask = makeGray(W, H, 0.f);
    parallelRows(H, [&](int Y) {
        float y = (Y + 0.5f) * pixel;
        for (int X = 0; X < W; X++) {
            float x = (X + 0.5f) * pixel;
            Surface s;
            if (y < kLintelBottom) {
                s = oak(x, y);
            } else if (x < kJambLeft || x > kJambRight || y > kSill) {
                s = stone(x, y);
                s.height -= 2.f;
            } else {
                // Two leaves of planks; the right leaf carries the astragal that covers
                // the meeting joint.
                bool rightLeaf = x >= kMiddle;
                float left = rightLeaf ? kMiddle : kJambLeft,
                      right = rightLeaf ? kJambRight : kMiddle;
                float pw = (right - left) / kPlanksPerLeaf;
                int p = std::min(kPlanksPerLeaf - 1, int((x - left) / pw));
                s = plank(x, y, p + (rightLeaf ? 10 : 0), left + p * pw, left + (p + 1) * pw);
                float astragal = roundedBox(x, y, kMiddle + 2.f, (kLintelBottom + kSill) * 0.5f,
                                            11.f, (kSill - kLintelBottom) * 0.5f, 3.f);
                if (astragal < 0.5f) {
                    Surface a = plank(x, y, 40, kMiddle - 9.f, kMiddle + 13.f);
                    float k = cover(astragal, pixel);
                    s.height = mixf(s.height, a.height + 2.5f, k);
                    s.albedo = mix(s.albedo, a.albedo, k);
                }
                // A shadow gap where the leaves meet the frame.
                float gapDist = std::fmin(std::fmin(x - kJambLeft, kJambRight - x),
                                          std::fmin(y - kLintelBottom, kSill - y));
                s.height -= 6.f * smoothstepf(4.f, 0.f, gapDist);
            }
            float ironHeight = 0.f;
            float iron = ironwork(x, y, pixel, &ironHeight);
            if (iron > 0.f) {
                float rust = fbm3(x * 0.04f, y * 0.04f, 3.f, 4, 0.6f, 801);
                Rgb metal = mix(Rgb{0.12f, 0.11f, 0.10f}, Rgb{0.38f, 0.19f, 0.08f},
                                smoothstepf(0.0f, 0.35f, rust));
                metal = metal * (0.9f + 0.3f * gradientNoise2(x * 0.3f, y * 0.3f, 0, 802));
                s.albedo = mix(s.albedo, metal, iron);
                s.height = mixf(s.height, std::fmax(s.height, 0.f) + ironHeight, iron);
                s.shine = mixf(s.shine, 0.35f * (1.f - smoothstepf(0.1f, 0.4f, rust)), iron);
            }
            at(height, X, Y) = s.height;
            at(shine, X, Y) = s.shine;
            at(ironMask, X, Y) = iron;
            setPixel(albedo, X, Y, s.albedo);
        }
    });
    // Ambient occlusion: how far a point lies below its blurred surroundings.
    Gray around = height;
    blurGray(around, 10.f, false);
    // Iron casts a soft shadow down and to the right of itself.
    Gray shadow = makeGray(W, H, 0.f);
    for (int Y = 0; Y < H; Y++)
        for (int X = 0; X < W; X++) {
            int sx = X - 5 * kScale, sy = Y - 6 * kScale;
            if (sx >= 0 && sy >= 0) at(shadow, X, Y) = at(ironMask, sx, sy);
        }
    blurGray(shadow, 3.f * kScale, false);
    Image lit = makeImage(W, H, {0, 0, 0});
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f; // towards the upper left
    const float hx = lx, hy = ly, hz = lz + 1.f;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    parallelRows(H, [&](int Y) {
        for (int X = 0; X < W; X++) {
            int xa = std::max(X - 1, 0), xb = std::min(X + 1, W - 1);
            int ya = std::max(Y - 1, 0), yb = std::min(Y + 1, H - 1);
            float dx = (at(height, xb, Y) - at(height, xa, Y)) * kScale / float(xb - xa);
            float dy = (at(height, X, yb) - at(height, X, ya)) * kScale / float(yb - ya);
            float nx = -dx, ny = -dy, nz = 1.f;
            float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= nl;
            ny /= nl;
            nz /= nl;
            float diffuse = std::fmax(0.f, nx * lx + ny * ly + nz * lz);
            float specular = std::pow(std::fmax(0.f, (nx * hx + ny * hy + nz * hz) / hl), 30.f);
            float occlusion = clamp01f(1.f + 0.06f * (at(height, X, Y) - at(around, X, Y)));
            float shade = (0.35f + 0.8f * diffuse) * occlusion;
            shade *= 1.f - 0.45f * at(shadow, X, Y) * (1.f - at(ironMask, X, Y));
            Rgb c = getPixel(albedo, X, Y) * shade +
                    Rgb{1.f, 0.95f, 0.85f} * (at(shine, X, Y) * specular);
            // A little less light towards the corners, as from a lamp in front.
            float u = (X + 0.5f) / W - 0.5f, v = (Y + 0.5f) / H - 0.5f;
            c = c * (1.1f - 0.5f * (u * u + v * v * 1.5f));
            // Opened up: the scene shows the door at most at the treble's brightness, so
            // the picture itself carries the light (a lifted gamma keeps the wood's detail).
            auto lift = [](float x) { return clamp01f(1.2f * std::pow(clamp01f(x), 0.72f)); };
            setPixel(lit, X, Y, {lift(c.r), lift(c.g), lift(c.b)});
        }
    });
    return resizeImage(lit, kWidth, kHeight);
}
