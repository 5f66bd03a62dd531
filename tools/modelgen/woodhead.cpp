// meshModel3: a head carved from a block of wood, with its neck, gouge marks, grain and
// a few drying cracks. The scene turns it 180 degrees about z, so in model space its up
// is -y; it stands about 1.6 tall around world y 0.5 and faces world +z (towards the
// scene's first camera position).
#include "common.h"
#include "cube_lattice.h"
#include "head.h"
#include "lib/noise.h"
#include "sdf.h"

namespace {

const double kScale = 1.37;
const double kLift = 0.656; // world height of the head frame's origin
// The light circles the head; lengthened normals keep more of it in full light.
const double kNormalGain = 1.5;

// Head frame (+y up, face to -z) to model frame and back: a half turn about y to face
// world +z, scaled and lifted, then the scene's half turn about z undone.
Vec3d toModel(Vec3d h) {
    return Vec3d{kScale * h.x, -kScale * h.y - kLift, -kScale * h.z};
}
Vec3d normalToModel(Vec3d n) {
    return Vec3d{n.x, -n.y, -n.z};
}
Vec3d toHead(Vec3d m) {
    return Vec3d{m.x / kScale, -(m.y + kLift) / kScale, -m.z / kScale};
}

HeadShape woodShape() {
    HeadShape s;
    s.eyeSquint = 0.25;
    s.lipFullness = 1.15;
    s.noseScale = 1.05;
    s.jawWidth = 1.05;
    s.earScale = 1.1;
    s.neckBottom = -0.7;
    return s;
}

// The log's heart runs vertically a little behind the head: its growth rings.
double ringPhase(Vec3d p) {
    Vec3d q = p + Vec3d{0.02, 0, 0} * noise3(p * 3.0, 51);
    double r = length(Vec3d{q.x + 0.06, 0, q.z - 0.28}) +
               0.012 * fbm(mul(p, Vec3d{5, 1.2, 5}), 2, 0.5, 52);
    return r / 0.022 + 1.5 * fbm(p * 2.5, 2, 0.5, 53);
}

double crackDepth(Vec3d p) {
    double n = std::fabs(noise3(Vec3d{p.x * 7, p.y * 0.9, p.z * 7}, 61));
    double along = smoothstep(0.05, 0.35, noise3(Vec3d{p.x * 2, p.y * 3, p.z * 2}, 62));
    // Drying cracks open on the back and sides, not across the carved face.
    double away = smoothstep(-0.12, 0.05, p.z);
    return smoothstep(0.022, 0.0, n) * along * away;
}

double woodRelief(Vec3d p) {
    // Gouge marks: shallow dishes with ridges where two cuts meet.
    Cells c = cells3(Vec3d{p.x * 26, p.y * 20, p.z * 26}, 71);
    double h = 0.0028 * c.f1 * c.f1;
    // Grain: raised late wood at every ring and fibres along the trunk.
    double ring = ringPhase(p);
    h += 0.0005 * std::pow(0.5 + 0.5 * std::cos(2 * kPi * ring), 6);
    h += 0.00025 * noise3(Vec3d{p.x * 260, p.y * 10, p.z * 260}, 72);
    h -= 0.004 * crackDepth(p);
    return h;
}

Vec3d woodColour(Vec3d p, double occlusion) {
    double ring = ringPhase(p);
    double late = std::pow(0.5 + 0.5 * std::cos(2 * kPi * ring), 3);
    // Pale, freshly carved wood: the head is lit only by DOT3 in black fog against the
    // forest, so its colour map carries it.
    Vec3d light{0.98, 0.78, 0.5}, dark{0.7, 0.47, 0.26};
    // Ring width wanders, and the late wood is only a shade darker.
    double shade = 0.3 + 0.25 * smoothstep(-0.4, 0.6, noise3(p * 4.0, 75));
    Vec3d c = lerp(light, dark, shade * late);
    double fibre = noise3(Vec3d{p.x * 180, p.y * 6, p.z * 180}, 73);
    c = c * (1 + 0.08 * fibre);
    double blotch = fbm(p * 6.0, 3, 0.5, 74);
    c = c * (0.93 + 0.1 * blotch);
    // Cut end grain at the neck is darker and rougher.
    c = lerp(c, c * 0.7, smoothstep(-0.66, -0.7, p.y));
    c = lerp(c, Vec3d{0.12, 0.07, 0.04}, clamp01(1.5 * crackDepth(p)));
    return c * (0.62 + 0.38 * occlusion);
}

} // namespace

bool makeWoodhead(const Outputs& out) {
    HeadShape shape = woodShape();
    Field head = [&](Vec3d p) { return headDistance(shape, p); };
    Field relief = [&](Vec3d p) { return woodRelief(p); };

    // 8 x 13 x 13 tiles of 4 x 4 quads: 754 charts of 25 vertices each.
    CubeLayout L;
    L.quadsX = 32;
    L.quadsY = 52;
    L.quadsZ = 52;
    L.tile = 4;
    L.gutter = 0.06;
    const Vec3d centre{0, -0.12, 0.04}, extent{0.3, 0.62, 0.42};
    ModelBuilder b = buildCubeLattice(L, [&](Vec3d c) {
        // Equal-angle warp of the box so the lattice does not bunch up at its corners.
        Vec3d w{std::tan(c.x * kPi / 4), std::tan(c.y * kPi / 4), std::tan(c.z * kPi / 4)};
        return outermostHit(head, centre, mul(w, extent), 1.5);
    });
    relaxLattice(b, head, 15, 0.5);
    Model m = finishModel(b);
    for (Vec3d& p : m.positions)
        p = toModel(p);
    if (!finishAndWrite(m, ModelTarget{"meshModel3", 18850, 24128, 6784, true}, out.model))
        return false;

    const int size = 2048;
    Image normals = makeImage(size, size);
    bakeModel(m, normals, [&](const TexelSite& s) {
        return encodeNormal(normalToModel(detailedNormal(head, relief, toHead(s.position))),
                            kNormalGain);
    });
    if (!saveMap(normals, out.normals, out.preview, 94)) return false;

    Image colours = makeImage(size, size);
    bakeModel(m, colours, [&](const TexelSite& s) {
        Vec3d g;
        Vec3d p = nearSurface(head, toHead(s.position), &g);
        return woodColour(p, fieldOcclusion(head, p, normalize(g), 0.08));
    });
    std::string colourPreview = out.preview.empty() ? "" : out.preview + ".colors.png";
    return saveMap(colours, out.colors, colourPreview, 92);
}
