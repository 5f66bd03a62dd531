// forest.jpg: a dusky forest all around, laid on the inside of the huge sky sphere
// (u = azimuth around, v = 0 at the top pole to 1 at the bottom pole).
//
// Each pixel is a direction seen from eye height in the middle of a wood. Trunks are
// cylinders standing on the ground with crowns of foliage; a low sun behind the trees
// tints the fog and throws light shafts; the forest floor carries single leaves, which
// matter because one scene sees the floor near the bottom pole through a narrow lens.
// Everything depends on the direction (or a wrapped azimuth difference), so the panorama
// closes without a seam at u = 0/1.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/noise.h"
#include "pictures.h"

namespace {

const float kPiFloat = 3.14159265f, kTwoPi = 6.2831853f;
// One scene sees the floor straight down through a 40-degree lens; at this size a texel
// there covers about four screen pixels at 1280 x 720 (twice as sharp as at 2048 x 1024).
const int kWidth = 4096, kHeight = 2048;
const float kEye = 1.7f;            // eye height above the floor, metres
const float kSunAz = 0.3f * kTwoPi; // the sun's azimuth
const float kSunEl = 0.06f;         // just above the horizon
const float kFogDistance = 26.f;    // metres for the fog to swallow 63 %

struct Vec {
    float x, y, z;
};

struct Tree {
    float az, distance, radius, height, lean;
    float crownHeight, crownRadius;
    float sunlit; // how much low sun reaches this tree through the others
    float fog;    // how much of it the fog hides
    uint32_t seed;
    // The crown as seen from the eye: three overlapping lumps.
    Vec lumps[3];
    float lumpRadius[3];
    float crownDist, crownReachCos;
    float crownScale; // crown units per unit of distance on the sphere
    float crownToSun; // how squarely the crown faces the sun
    // Angular bounds, for the tile lists.
    float azReach, elLow, elHigh;
};

float wrapAngle(float a) {
    a = std::fmod(a + kPiFloat, kTwoPi);
    if (a < 0.f) a += kTwoPi;
    return a - kPiFloat;
}

Vec direction(float az, float el) {
    float c = std::cos(el);
    return {std::sin(az) * c, std::sin(el), std::cos(az) * c};
}

float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Light and haze along a direction: the sky above, the colour of the fog everywhere. It
// is the colour towards the azimuth (warm towards the sun) shaded with the elevation; the
// two halves are kept apart so a row or a column works each out once.
Rgb fogTowards(float az) {
    float toSun = 0.5f + 0.5f * std::cos(wrapAngle(az - kSunAz));
    float glow = std::pow(toSun, 6.f);
    Rgb cool = {0.25f, 0.28f, 0.40f}, warm = {0.95f, 0.58f, 0.32f};
    return mix(cool, warm, glow);
}

float fogHeight(float el) {
    float up = clamp01f(el / 0.9f);
    return std::pow(up, 0.7f);
}

Rgb fogColour(Rgb towards, float height) {
    // Darker and bluer higher up.
    return mix(towards, Rgb{0.15f, 0.19f, 0.36f}, height);
}

// The sun's direction, and two directions square to it for angles around it.
struct SunFrame {
    Vec sun, side, up;
};

SunFrame sunFrame() {
    Vec sun = direction(kSunAz, kSunEl);
    Vec up = {0.f, 1.f, 0.f};
    Vec side = {sun.y * up.z - sun.z * up.y, sun.z * up.x - sun.x * up.z,
                sun.x * up.y - sun.y * up.x};
    float sl = std::sqrt(dot(side, side));
    side = {side.x / sl, side.y / sl, side.z / sl};
    Vec up2 = {side.y * sun.z - side.z * sun.y, side.z * sun.x - side.x * sun.z,
               side.x * sun.y - side.y * sun.x};
    return {sun, side, up2};
}

Rgb skyColour(const SunFrame& frame, Vec d, Rgb fog) {
    Rgb c = fog;
    float s = std::fmax(0.f, dot(d, frame.sun));
    if (s <= 0.f) return c; // facing away: no glow
    c = c + Rgb{1.0f, 0.75f, 0.45f} * (0.6f * std::pow(s, 40.f) + 0.25f * std::pow(s, 6.f));
    c = c + Rgb{1.0f, 0.92f, 0.75f} * smoothstepf(0.9990f, 0.9996f, s);
    return c;
}

// Shafts of light from the sun through the fog: streaks radiating from the sun's
// direction, strongest near it.
float lightShafts(const SunFrame& frame, Vec d) {
    float s = dot(d, frame.sun);
    if (s < 0.f) return 0.f;
    // Angle around the sun direction, as a point on a circle for seamless noise.
    float a = std::atan2(dot(d, frame.up), dot(d, frame.side));
    float streak = fbm3(std::cos(a) * 9.f, std::sin(a) * 9.f, 0.f, 3, 0.5f, 401);
    return smoothstepf(-0.05f, 0.5f, streak) * std::pow(s, 3.f);
}

// The forest floor at a ground point (metres), `foot` metres per pixel.
Rgb floorColour(float px, float pz, float foot, float distance) {
    // Patchy moss and bare earth.
    float patch = fbm3Filtered(px * 0.35f, 0.f, pz * 0.35f, 6, 0.55f, foot * 0.35f, 402);
    float grain = fbm3Filtered(px * 6.f, 0.f, pz * 6.f, 4, 0.6f, foot * 6.f, 403);
    Rgb earth = {0.17f, 0.12f, 0.08f}, moss = {0.15f, 0.20f, 0.08f};
    Rgb c = mix(earth, moss, smoothstepf(0.0f, 0.35f, patch));
    c = c * (1.f + 0.35f * grain);
    // Pools of low sunlight that got through the trunks.
    float pool = fbm3Filtered(px * 0.5f + 7.f, 0.f, pz * 0.5f, 4, 0.5f, foot * 0.5f, 405);
    // Only close by: far off they would read as glowing puddles through the fog.
    float sunPool = smoothstepf(0.15f, 0.45f, pool) * smoothstepf(7.f, 3.f, distance);
    // Fallen leaves: two scattered layers, one leaf per cell, faded to their average
    // colour once a leaf is no bigger than a couple of pixels.
    const Rgb palette[5] = {{0.30f, 0.16f, 0.07f},
                            {0.36f, 0.25f, 0.11f},
                            {0.22f, 0.11f, 0.06f},
                            {0.24f, 0.23f, 0.11f},
                            {0.16f, 0.09f, 0.05f}};
    const Rgb average = {0.25f, 0.16f, 0.08f};
    for (int layer = 0; layer < 3; layer++) {
        const float cell = layer == 0 ? 0.10f : (layer == 1 ? 0.085f : 0.07f);
        float gx = px / cell + layer * 0.37f, gz = pz / cell + layer * 0.61f;
        int cx = int(std::floor(gx)), cz = int(std::floor(gz));
        float visible = smoothstepf(0.35f, 0.12f, foot / cell); // sharp leaves up close
        float cover = 0.f;
        Rgb leaf = average;
        if (visible > 0.f) {
            for (int oz = -1; oz <= 1; oz++)
                for (int ox = -1; ox <= 1; ox++) {
                    uint32_t h = hashInts(cx + ox, cz + oz, layer, 404);
                    float lx = gx - (cx + ox + hashFloat(h)),
                          lz = gz - (cz + oz + hashFloat(h + 1));
                    // Out of reach of any leaf from this cell (at most 0.75 long and 0.49
                    // wide with its fringe, where leaves are drawn at all): most cells end
                    // here, before the leaf's shape is drawn.
                    if (lx * lx + lz * lz >= 0.81f) continue;
                    float ca = hashFloat(h + 2) - 0.5f, sa = hashFloat(h + 5) - 0.5f;
                    float cl = std::sqrt(ca * ca + sa * sa) + 1e-6f;
                    ca /= cl;
                    sa /= cl;
                    float len = 0.4f + 0.35f * hashFloat(h + 3);
                    float a = (lx * ca + lz * sa) / len;
                    float b = (-lx * sa + lz * ca) / len;
                    if (std::fabs(a) >= 1.f) continue;
                    float half = 0.42f * std::pow(1.f - a * a, 0.8f);
                    float edge = (std::fabs(b) - half) * len * cell / std::fmax(foot, 1e-4f);
                    float cov = clamp01f(0.5f - edge);
                    if (cov <= 0.f) continue;
                    // A darker midrib and shade towards the edges.
                    Rgb col = palette[h % 5] * (0.75f + 0.5f * hashFloat(h + 4));
                    col = col * (1.f - 0.2f * smoothstepf(0.12f, 0.02f, std::fabs(b)) * visible);
                    col = col * (0.8f + 0.2f * smoothstepf(half, 0.f, std::fabs(b)));
                    leaf = mix(leaf, col, cov);
                    cover = std::fmax(cover, cov);
                }
        }
        float density = layer == 0 ? 0.9f : 0.75f;
        c = mix(c, mix(average, leaf, visible), density * mixf(1.f, cover, visible));
    }
    c = c * (1.f + 0.7f * sunPool) + Rgb{0.08f, 0.04f, 0.0f} * sunPool;
    // Straight down, under the eye, the floor lies in low mist: softer and cooler. One
    // scene sees this part of the sphere hugely magnified through a narrow lens, where
    // crisp leaves turn into blotches and show the sphere's facets; a shade of them
    // stays, so the view reads as a leafy floor in mist rather than a brown blur.
    float under = smoothstepf(1.6f, 0.5f, distance);
    if (under > 0.f) {
        float drift = fbm3Filtered(px * 1.2f, 3.f, pz * 1.2f, 5, 0.55f, foot * 1.2f, 406);
        float moss = fbm3Filtered(px * 3.f, 5.f, pz * 3.f, 4, 0.5f, foot * 3.f, 407);
        Rgb floor =
            mix(Rgb{0.13f, 0.11f, 0.09f}, Rgb{0.14f, 0.17f, 0.09f}, smoothstepf(-0.1f, 0.3f, moss));
        floor = floor * (1.f + 0.3f * drift);
        Rgb mist = {0.22f, 0.23f, 0.30f};
        Rgb soft = mix(mix(c, floor, 0.5f), mist, 0.3f + 0.15f * smoothstepf(-0.3f, 0.4f, drift));
        // Kept dim: the glow chain roughly doubles a picture this dark, and the head and
        // the tree in front should stand out from it.
        soft = soft * 0.55f;
        c = mix(c, soft, under);
    }
    return c;
}

std::vector<Tree> plantTrees() {
    std::vector<Tree> trees;
    Rng rng{7331u};
    // Three bands of distance: a few near trunks that frame the view, the wood, and the
    // dim rows fading into the fog.
    struct Band {
        int count;
        float nearD, farD, minR, maxR;
    };
    const Band bands[] = {{14, 3.0f, 8.f, 0.22f, 0.40f},
                          {55, 8.f, 22.f, 0.18f, 0.36f},
                          {170, 22.f, 85.f, 0.16f, 0.34f}};
    for (const Band& b : bands)
        for (int i = 0; i < b.count; i++) {
            Tree t;
            t.az = rngRange(rng, 0.f, kTwoPi);
            t.distance = b.nearD * std::pow(b.farD / b.nearD, rngFloat(rng));
            t.radius = rngRange(rng, b.minR, b.maxR);
            t.height = rngRange(rng, 16.f, 26.f);
            t.lean = rngRange(rng, -0.04f, 0.04f);
            t.crownHeight = t.height * rngRange(rng, 0.72f, 0.85f);
            t.crownRadius = rngRange(rng, 3.0f, 5.0f);
            t.sunlit = std::pow(rngFloat(rng), 1.5f);
            t.fog = 1.f - std::exp(-t.distance / kFogDistance);
            t.seed = hashU32(uint32_t(trees.size()) + 9000u);
            t.crownDist = std::sqrt(t.distance * t.distance +
                                    (t.crownHeight - kEye) * (t.crownHeight - kEye));
            for (int l = 0; l < 3; l++) {
                // Lumps spread sideways and up around the crown's middle.
                float side = l == 0 ? 0.f : (l == 1 ? -0.6f : 0.55f) * t.crownRadius;
                float lift = l == 0 ? 0.f : rngRange(rng, -0.3f, 0.5f) * t.crownRadius;
                float r = t.crownRadius * (l == 0 ? 1.f : rngRange(rng, 0.55f, 0.8f));
                float cx = t.az + (t.lean * t.crownHeight + side) / t.distance;
                float ch = t.crownHeight + lift;
                float dist = std::sqrt(t.distance * t.distance + (ch - kEye) * (ch - kEye));
                t.lumps[l] = direction(cx, std::atan2(ch - kEye, t.distance));
                t.lumpRadius[l] = std::asin(std::fmin(0.99f, r / dist));
            }
            t.crownReachCos = std::cos(std::fmin(kPiFloat, 2.6f * t.lumpRadius[0]));
            // The crown's noise runs in its own space, so near and far crowns look alike.
            t.crownScale = t.crownDist / t.crownRadius;
            t.crownToSun = std::fmax(0.f, std::cos(wrapAngle(t.az - kSunAz)));
            float topDist =
                std::sqrt(t.distance * t.distance + (t.height - kEye) * (t.height - kEye));
            t.azReach = std::asin(std::fmin(0.99f, (t.crownRadius * 1.5f) / topDist)) /
                            std::fmax(0.05f, std::cos(std::atan2(t.height - kEye, t.distance))) +
                        std::atan(t.radius * 1.2f / t.distance) +
                        std::fabs(t.lean) * t.height / t.distance;
            t.elLow = -std::atan(kEye / t.distance) - 0.01f;
            t.elHigh = std::atan((t.height + t.crownRadius - kEye) / t.distance) + 0.05f;
            trees.push_back(t);
        }
    // Nearest first: pixels are composited front to back.
    std::stable_sort(trees.begin(), trees.end(),
                     [](const Tree& a, const Tree& b) { return a.distance < b.distance; });
    return trees;
}

struct Layer {
    Rgb colour;
    float alpha;
};

// A trunk across one row of the picture: what does not change along the row.
struct TrunkRow {
    bool crossed; // the row crosses the trunk below its crown
    float h;      // height on the trunk's axis
    float centre; // azimuth of the axis
    float r, half;
};

TrunkRow trunkRow(const Tree& t, float tanEl) {
    TrunkRow row;
    row.h = kEye + t.distance * tanEl;
    float h = row.h;
    // The trunk ends inside its crown.
    row.crossed = h >= -0.3f && h <= t.crownHeight + 0.3f * t.crownRadius;
    if (!row.crossed) return row;
    row.centre = t.az + t.lean * h / t.distance;
    float r = t.radius * (1.f - 0.4f * h / t.height);
    if (h < 1.0f) r *= 1.f + 0.5f * (1.f - h) * (1.f - h); // root flare
    row.r = r;
    row.half = std::atan(r / t.distance);
    return row;
}

// The trunk of a tree along a direction, if it lies in front.
bool trunkAt(const Tree& t, const TrunkRow& row, float az, float pixel, Layer* out) {
    if (!row.crossed) return false;
    float h = row.h, r = row.r, half = row.half;
    float da = wrapAngle(az - row.centre);
    float edge = (half - std::fabs(da)) / pixel;
    if (edge <= -0.5f) return false;
    float cov = clamp01f(edge + 0.5f);
    float xn = std::fmax(-1.f, std::fmin(1.f, da / half));
    float around = std::asin(xn);
    // Bark: vertical furrows that wander.
    float barkU = around * r * 9.f, barkV = h * 1.3f;
    float bark = gradientNoise2(barkU + 0.6f * gradientNoise2(barkU, barkV * 0.3f, 0, t.seed),
                                barkV * 0.25f, 0, t.seed + 1);
    float furrow = std::pow(1.f - std::fabs(bark), 3.f);
    Rgb base = mix(Rgb{0.16f, 0.13f, 0.11f}, Rgb{0.24f, 0.22f, 0.19f}, hashFloat(t.seed));
    base = base * (0.75f + 0.5f * furrow);
    // Skylight from above and the front, warm sun on the side that faces it.
    float normalAz = t.az + kPiFloat - around;
    float sun = std::fmax(0.f, std::cos(wrapAngle(normalAz - kSunAz)));
    float shade = 0.55f + 0.45f * std::sqrt(1.f - xn * xn);
    Rgb c = base * shade + Rgb{1.0f, 0.55f, 0.25f} * (0.55f * t.sunlit * std::pow(sun, 2.f));
    // Ground damp darkens the foot of the trunk.
    c = c * (0.6f + 0.4f * smoothstepf(-0.2f, 1.2f, h));
    out->colour = c;
    out->alpha = cov;
    return true;
}

// The crown of a tree: a lumpy cloud of foliage with gaps.
bool crownAt(const Tree& t, Vec d, float pixel, Layer* out) {
    if (dot(d, t.lumps[0]) < t.crownReachCos) return false;
    // Distance past the nearest lump's rim, in units of the crown's angular radius.
    float inside = -1e9f;
    for (int i = 0; i < 3; i++) {
        float ang = std::acos(std::fmin(1.f, dot(d, t.lumps[i])));
        inside = std::fmax(inside, 1.f - ang / t.lumpRadius[i]);
    }
    if (inside < -0.6f) return false;
    float k = t.crownScale;
    float foot = pixel * k;
    float lump = fbm3Filtered(d.x * k * 1.5f, d.y * k * 1.5f, d.z * k * 1.5f, 4, 0.5f, foot * 1.5f,
                              t.seed + 2);
    float body = (inside + 0.45f * lump) * t.lumpRadius[0] / pixel;
    if (body <= -0.5f) return false;
    float leaves =
        fbm3Filtered(d.x * k * 8.f, d.y * k * 8.f, d.z * k * 8.f, 3, 0.6f, foot * 8.f, t.seed + 3);
    float holes = smoothstepf(-0.55f, -0.25f, leaves - 0.35f * (1.f - clamp01f(inside * 2.f)));
    // Gaps average out to a thinner, not a spottier, canopy where leaves are sub-pixel.
    float alpha = clamp01f(body + 0.5f) * mixf(0.8f, holes, smoothstepf(3.f, 0.8f, foot * 8.f));
    if (alpha <= 0.f) return false;
    float lit = clamp01f(0.5f + 0.8f * leaves);
    float toSun = t.crownToSun;
    Rgb col = mix(Rgb{0.05f, 0.075f, 0.05f}, Rgb{0.13f, 0.17f, 0.09f}, lit);
    // Leaves catching the low sun, and a little sky light on the undersides.
    col = col + Rgb{0.65f, 0.40f, 0.12f} * (0.4f * t.sunlit * toSun * lit * lit);
    col = col + Rgb{0.06f, 0.08f, 0.14f} * (1.f - lit);
    out->colour = col;
    out->alpha = alpha;
    return true;
}

} // namespace

Image makeForest() {
    std::vector<Tree> trees = plantTrees();
    // Candidate trees per block of 16 x 16 pixels.
    const int block = 16, bw = kWidth / block, bh = kHeight / block;
    std::vector<std::vector<int>> lists(size_t(bw) * bh);
    for (int by = 0; by < bh; by++) {
        float elTop = kPiFloat / 2 - kPiFloat * (by * block) / kHeight;
        float elBottom = kPiFloat / 2 - kPiFloat * ((by + 1) * block) / kHeight;
        for (int bx = 0; bx < bw; bx++) {
            float azMid = kTwoPi * (bx + 0.5f) * block / kWidth;
            float azHalf = kPiFloat * block / kWidth;
            for (size_t i = 0; i < trees.size(); i++) {
                const Tree& t = trees[i];
                if (elBottom > t.elHigh || elTop < t.elLow) continue;
                // Close to the poles every azimuth is close; keep those rows complete.
                bool polar = std::fmax(std::fabs(elTop), std::fabs(elBottom)) > 1.25f;
                if (!polar && std::fabs(wrapAngle(azMid - t.az)) > t.azReach + azHalf) continue;
                lists[size_t(by) * bw + bx].push_back(int(i));
            }
        }
    }
    // What depends only on the column or only on the row is worked out once.
    std::vector<float> sinAz(kWidth), cosAz(kWidth);
    std::vector<Rgb> fogAround(kWidth);
    for (int x = 0; x < kWidth; x++) {
        float az = kTwoPi * (x + 0.5f) / kWidth;
        sinAz[size_t(x)] = std::sin(az);
        cosAz[size_t(x)] = std::cos(az);
        fogAround[size_t(x)] = fogTowards(az);
    }
    const SunFrame frame = sunFrame();
    Image im = makeImage(kWidth, kHeight, {0, 0, 0});
    const float rowAngle = kPiFloat / kHeight;
    const float azPixel = kTwoPi / kWidth;
    parallelRows(kHeight, [&](int y) {
        float pol = kPiFloat * (y + 0.5f) / kHeight, el = kPiFloat / 2 - pol;
        float sinEl = std::sin(el), cosEl = std::cos(el), tanEl = std::tan(el);
        float height = fogHeight(el);
        std::vector<TrunkRow> trunks(trees.size());
        for (size_t i = 0; i < trees.size(); i++)
            trunks[i] = trunkRow(trees[i], tanEl);
        // The floor seen along this row: its distance, metres per pixel radially and
        // around, and its fog.
        float floorDist = 0.f, floorFoot = 0.f, floorFog = 0.f;
        if (el <= 0.f) {
            float tanDown = std::tan(-el);
            floorDist = kEye / std::fmax(tanDown, 1e-4f);
            float radial = kEye / std::fmax(1e-4f, std::sin(-el) * std::sin(-el)) * rowAngle;
            float around = floorDist * kTwoPi / kWidth;
            floorFoot = std::fmax(radial, around);
            floorFog = 1.f - std::exp(-floorDist / kFogDistance);
        }
        const float shaftWeight = smoothstepf(-0.12f, 0.04f, el);
        for (int x = 0; x < kWidth; x++) {
            float az = kTwoPi * (x + 0.5f) / kWidth;
            Vec d = {sinAz[size_t(x)] * cosEl, sinEl, cosAz[size_t(x)] * cosEl};
            Rgb fog = fogColour(fogAround[size_t(x)], height);
            Rgb colour = {0, 0, 0};
            float transmit = 1.f, haze = 0.f; // haze: how much of the pixel is far air
            for (int i : lists[size_t(y / block) * bw + x / block]) {
                const Tree& t = trees[size_t(i)];
                Layer layer;
                for (int part = 0; part < 2 && transmit > 0.002f; part++) {
                    bool hit = part == 0 ? crownAt(t, d, rowAngle, &layer)
                                         : trunkAt(t, trunks[size_t(i)], az, azPixel, &layer);
                    if (!hit) continue;
                    Rgb lit = mix(layer.colour, fog, t.fog);
                    colour = colour + lit * (transmit * layer.alpha);
                    haze += transmit * layer.alpha * t.fog;
                    transmit *= 1.f - layer.alpha;
                }
                if (transmit <= 0.002f) break;
            }
            if (transmit > 0.002f) {
                Rgb back;
                if (el > 0.f) {
                    back = skyColour(frame, d, fog);
                } else {
                    float dist = floorDist;
                    Rgb ground = floorColour(dist * sinAz[size_t(x)], dist * cosAz[size_t(x)],
                                             floorFoot, dist);
                    back = mix(ground, fogColour(fogAround[size_t(x)], 0.f), floorFog);
                }
                colour = colour + back * transmit;
                haze += transmit;
            }
            // Light shafts hang in the air in front of everything far away.
            if (shaftWeight > 0.f) {
                float shafts = lightShafts(frame, d) * shaftWeight;
                colour = colour + Rgb{0.55f, 0.35f, 0.18f} * (0.35f * shafts * haze);
            }
            // Lifted: one scene shows the forest at a fifth to three fifths of its
            // brightness, and a head must read against it, not vanish into it.
            auto lift = [](float v) { return clamp01f(1.3f * std::pow(clamp01f(v), 0.8f)); };
            setPixel(im, x, y, {lift(colour.r), lift(colour.g), lift(colour.b)});
        }
    });
    return im;
}
