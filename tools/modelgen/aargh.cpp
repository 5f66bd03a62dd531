// meshModel5: a screaming head, jaw dropped and mouth wide open, brows high. The scene
// turns it 90 degrees about x and 180 about z, so in model space the head's up is -z; it
// faces model -y, towards the scene's first camera position.
#include "common.h"
#include "head.h"
#include "lib/noise.h"
#include "sdf.h"
#include "skin.h"
#include "sphere_lattice.h"

namespace {

// The head screams upwards: tilted back so far that the opening of the dropped jaw faces
// the scene's camera, which looks down on it from about 45 degrees.
const double kTilt = 1.1;

// Lifted a little so the face, not the neck, sits at the middle of the scene's view.
const double kLift = 0.3;

// Head frame (+y up, face to -z) to model frame and back.
Vec3d toModel(Vec3d h) {
    Vec3d t = rotateX(h, kTilt);
    return Vec3d{t.x, t.z, -t.y - kLift};
}
Vec3d toHead(Vec3d m) {
    return rotateX(Vec3d{m.x, -m.z - kLift, m.y}, -kTilt);
}
Vec3d normalToModel(Vec3d n) {
    Vec3d t = rotateX(n, kTilt);
    return Vec3d{t.x, t.z, -t.y};
}

const Vec3d kCentre{0, 0.0, 0.03};

HeadShape screamShape() {
    HeadShape s;
    s.mouthOpen = 1.35; // past a full scream: the jaw hangs so the opening reads from above
    s.browRaise = 1;
    s.eyeSquint = 0.55;
    s.lipFullness = 0.9;
    s.noseScale = 1.04;
    return s;
}

Expression screamExpression() {
    Expression e;
    e.forehead = 1.3;
    e.frown = 0.6;
    e.eyes = 1.2;
    e.cheeks = 1.3;
    e.noseBridge = 1;
    e.lips = 0.8;
    return e;
}

Vec3d rgb(double r, double g, double b) {
    return Vec3d{r, g, b};
}

// Skin, lips, the dark mouth with its teeth and tongue, brows and eyes, painted from the
// head-frame position.
Vec3d paint(const HeadShape& s, Vec3d p, double occlusion) {
    HeadLandmarks m = headLandmarks(s);
    double ax = std::fabs(p.x);
    double front = smoothstep(-0.05, -0.22, p.z);
    Vec3d skin = rgb(0.86, 0.66, 0.54);
    double blotch = fbm(p * 14.0, 3, 0.5, 41);
    skin = skin + rgb(0.06, 0.0, -0.02) * blotch;
    // Flushed: blood in the cheeks, the nose and the strained forehead.
    double flush = smoothstep(0.09, 0.0, length(Vec3d{ax - 0.13, p.y + 0.05, 0})) * front;
    flush += 0.8 * smoothstep(0.05, 0.0, length(Vec3d{p.x, p.y + 0.07, p.z - m.noseTip.z}));
    flush += 0.4 * smoothstep(m.browY + 0.05, m.browY + 0.15, p.y) * front;
    skin = lerp(skin, rgb(0.84, 0.42, 0.38), clamp01(0.45 * flush));
    // Slightly darker, bluish where a shaved scalp would be.
    skin = lerp(skin, rgb(0.62, 0.55, 0.55), 0.5 * smoothstep(0.22, 0.34, p.y) * (1 - front * 0.3));

    // Brows: a dark arch of fine hairs, raised with the scream.
    double browLine = m.browY + 0.016 - 1.6 * (ax - 0.085) * (ax - 0.085);
    double browBand =
        smoothstep(0.016, 0.006, std::fabs(p.y - browLine - 0.004 * noise3(p * 80.0, 6))) *
        smoothstep(0.165, 0.12, ax) * smoothstep(0.015, 0.035, ax) * front;
    double hairs = 0.5 + 0.5 * noise3(Vec3d{p.x * 300, p.y * 60, p.z * 60}, 5);
    skin = lerp(skin, rgb(0.2, 0.13, 0.09), browBand * (0.5 + 0.5 * hairs));

    // Lips, then the mouth opening.
    double lx = p.x / (m.mouthHalfWidth + 0.01);
    double ly = (p.y - m.mouthCentre.y) / (m.mouthHalfHeight + 0.032);
    double lipMask = smoothstep(1.05, 0.85, lx * lx + ly * ly) * front;
    skin = lerp(skin, rgb(0.7, 0.38, 0.36), lipMask);
    Vec3d cavityCentre = m.mouthCentre + Vec3d{0, 0, 0.09};
    double cavity =
        sdEllipsoid(p, cavityCentre, Vec3d{m.mouthHalfWidth, m.mouthHalfHeight + 0.004, 0.13});
    double inside = smoothstep(0.008, -0.004, cavity);
    // Deeper in the mouth is darker.
    double depth = smoothstep(0.0, 0.07, p.z - m.mouthCentre.z);
    Vec3d throat = lerp(rgb(0.25, 0.06, 0.06), rgb(0.02, 0.0, 0.0), depth);
    Vec3d c = lerp(skin, throat, inside);
    double teeth = sdEllipsoid(p, Vec3d{0, -0.185, -0.3}, Vec3d{0.055, 0.02, 0.04});
    double gap = 0.5 + 0.5 * std::cos(p.x * 2 * kPi / 0.0125);
    c = lerp(c, lerp(rgb(0.93, 0.9, 0.8), rgb(0.6, 0.55, 0.45), 0.35 * std::pow(gap, 8)),
             smoothstep(0.004, 0.0, teeth) * inside);
    double tongue = smoothstep(0.006, 0.0, p.y - (m.mouthCentre.y - m.mouthHalfHeight + 0.03));
    c = lerp(c, rgb(0.36, 0.1, 0.12) * (1 - 0.7 * depth), tongue * inside * 0.8);

    // Eyes: what the squint leaves of the whites and the irises.
    for (int side = 0; side < 2; ++side) {
        Vec3d e = side ? m.eyeRight : m.eyeLeft;
        double d = length(p - e) - m.eyeRadius;
        if (d < 0.004) {
            Vec3d dir = normalize(p - e);
            double iris = smoothstep(0.45, 0.4, length(Vec3d{dir.x, dir.y - 0.05, 0}));
            Vec3d eye = lerp(rgb(0.92, 0.86, 0.84), rgb(0.2, 0.28, 0.22), iris);
            eye = lerp(eye, rgb(0.03, 0.03, 0.03),
                       smoothstep(0.2, 0.16, length(Vec3d{dir.x, dir.y - 0.05, 0})));
            c = lerp(c, eye, smoothstep(0.004, 0.0, d));
        }
    }
    // Creases and the depth of the mouth darken; the scene has no shadows of its own. Not
    // below four tenths: under the narrow lens the creases fill much of the picture.
    return c * (0.4 + 0.6 * occlusion);
}

} // namespace

bool makeAargh(const Outputs& out) {
    HeadShape shape = screamShape();
    Expression expr = screamExpression();
    Field head = [&](Vec3d p) { return headDistance(shape, p); };
    Field base = [&](Vec3d p) { return headDistance(shape, toHead(p)); };
    Field relief = [&](Vec3d p) { return skinRelief(shape, expr, p); };

    SphereLayout L;
    L.rings = 64;
    L.segments = 88;
    L.topPoleCopies = 88;
    L.bottomPoleCopies = 1;
    // The front of the face, forehead to chin and cheek to cheek, is its own chart at about
    // twice the density of the rest.
    L.chartRing0 = 20;
    L.chartRing1 = 56;
    L.chartSeg0 = 24;
    L.chartSeg1 = 65;
    L.band = Rect{0.004, 0.004, 0.996, 0.376};
    L.chart = Rect{0.004, 0.39, 0.996, 0.996};

    ModelBuilder b = buildSphereLattice(L, [&](double theta, double phi) {
        Vec3d dir{std::sin(theta) * std::sin(phi), std::cos(theta),
                  std::sin(theta) * std::cos(phi)};
        return toModel(outermostHit(head, kCentre, dir, 1.2));
    });
    relaxLattice(b, base, 12, 0.5);
    Model m = finishModel(b);
    if (!finishAndWrite(m, ModelTarget{"meshModel5", 5939, 11264, 305, true}, out.model))
        return false;

    Image normals = makeImage(1024, 1024);
    bakeModel(m, normals, [&](const TexelSite& s) {
        return encodeNormal(normalToModel(detailedNormal(head, relief, toHead(s.position))));
    });
    if (!saveMap(normals, out.normals, out.preview, 95)) return false;

    Image colors = makeImage(1024, 1024);
    bakeModel(m, colors, [&](const TexelSite& s) {
        Vec3d g;
        Vec3d p = nearSurface(head, toHead(s.position), &g);
        return paint(shape, p, fieldOcclusion(head, p, normalize(g), 0.1));
    });
    std::string colorPreview = out.preview.empty() ? "" : out.preview + ".colors.png";
    return saveMap(colors, out.colors, colorPreview, 92);
}
