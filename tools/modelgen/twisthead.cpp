// meshModel1: a bald human head twisted about its vertical axis. Model frame: +y up, the
// face looking down -z, centred near the origin; shaped with a radius of about 0.5 and
// shown at 1.5 times that.
#include "common.h"
#include "head.h"
#include "skin.h"
#include "sphere_lattice.h"

namespace {

const double kTwist = 1.7; // radians of turn per unit of height

Vec3d twist(Vec3d p) {
    return rotateY(p, kTwist * p.y);
}
Vec3d untwist(Vec3d p) {
    return rotateY(p, -kTwist * p.y);
}

const Vec3d kCentre{0, 0.02, 0.03};
const double kShownScale = 1.5;
// Shortened normals: the DOT3 stage gives at most this much of the light, so the lit
// side of the head stays below what the glow chain blows out to white when a clap turns
// the light to the front in a close-up, and the logo and the credits laid over it read.
// The larger head (above) keeps the far shots as bright as before.
const double kLightGain = 0.4;

} // namespace

bool makeTwisthead(const Outputs& out) {
    HeadShape shape;
    Expression expr;
    Field base = [&](Vec3d p) { return headDistance(shape, untwist(p)); };
    Field relief = [&](Vec3d p) { return skinRelief(shape, expr, untwist(p)); };
    Field flat = [&](Vec3d p) { return headDistance(shape, p); };

    SphereLayout L;
    L.rings = 57;
    L.segments = 128;
    L.topPoleCopies = 128;
    L.bottomPoleCopies = 60;
    // The face, forehead to chin, is its own chart at about twice the density of the rest.
    L.chartRing0 = 18;
    L.chartRing1 = 50;
    L.chartSeg0 = 44;
    L.chartSeg1 = 84;
    L.band = Rect{0.004, 0.004, 0.996, 0.4};
    L.chart = Rect{0.2, 0.412, 0.8, 0.996};

    // Lattice points land on the untwisted head along rays from its centre, then are
    // carried along by the twist, so the face chart follows the face.
    ModelBuilder b = buildSphereLattice(L, [&](double theta, double phi) {
        Vec3d dir{std::sin(theta) * std::sin(phi), std::cos(theta),
                  std::sin(theta) * std::cos(phi)};
        return twist(outermostHit(flat, kCentre, dir, 1.2));
    });
    relaxLattice(b, base, 12, 0.5);
    Model m = finishModel(b);
    // Shown half again as large as it is shaped: the head sits in fog that ends 1.5
    // units from the eye, and at this size its face clears the fog sooner and fills more
    // of the opening's and the closing's picture when the camera stands 1.5 away. Any
    // larger and the camera, which comes within 0.9 of the centre in the opening, would
    // pass through the nose. The normal map is baked on the shaped head; a uniform scale
    // leaves its normals as they are.
    Model shown = m;
    for (Vec3d& p : shown.positions)
        p = p * kShownScale;
    if (!finishAndWrite(shown, ModelTarget{"meshModel1", 7685, 14592, 387, true}, out.model))
        return false;

    Image normals = makeImage(1024, 1024);
    bakeModel(m, normals, [&](const TexelSite& s) {
        return encodeNormal(detailedNormal(base, relief, s.position), kLightGain);
    });
    return saveMap(normals, out.normals, out.preview, 95);
}
