#include "head.h"

#include "sdf.h"

namespace {

const Vec3d kJawHinge{0, -0.02, 0.07};

double jawAngle(const HeadShape& s) {
    return 0.42 * s.mouthOpen;
}

// Points of the lower jaw are looked up in the closed-mouth pose.
Vec3d toJawRest(const HeadShape& s, Vec3d p) {
    return kJawHinge + rotateX(p - kJawHinge, jawAngle(s));
}
Vec3d fromJawRest(const HeadShape& s, Vec3d p) {
    return kJawHinge + rotateX(p - kJawHinge, -jawAngle(s));
}

Vec3d mirrorX(Vec3d p) {
    return Vec3d{std::fabs(p.x), p.y, p.z};
}

double eyeAndLids(const HeadShape& s, Vec3d q, Vec3d centre, double r) {
    double ball = sdSphere(q, centre, r);
    // Lids: a slightly larger shell cut by the lid lines; squinting closes the gap.
    double shell = sdSphere(q, centre, r + 0.008);
    double upperLine = centre.y + mix(0.022, -0.004, s.eyeSquint) + 0.01 * s.browRaise;
    double lowerLine = centre.y + mix(-0.03, -0.008, s.eyeSquint);
    double upper = smax(shell, upperLine - q.y, 0.004);
    double lower = smax(shell, q.y - lowerLine, 0.004);
    return std::min(ball, std::min(upper, lower));
}

// Ears: a flattened shell with a hollow bowl.
double earDistance(const HeadShape& s, Vec3d q) {
    double es = s.earScale;
    Vec3d ec{0.292, -0.01, 0.05};
    double ear = sdEllipsoid(q, ec + Vec3d{0.012, 0, 0}, Vec3d{0.032, 0.085 * es, 0.055 * es});
    return ssub(ear,
                sdEllipsoid(q, ec + Vec3d{0.045, -0.01, -0.005}, Vec3d{0.02, 0.05 * es, 0.03 * es}),
                0.01);
}

} // namespace

HeadLandmarks headLandmarks(const HeadShape& s) {
    HeadLandmarks m;
    m.eyeRight = Vec3d{0.102, 0.035, -0.275};
    m.eyeLeft = Vec3d{-0.102, 0.035, -0.275};
    m.eyeRadius = 0.046;
    Vec3d upper{0, -0.168, -0.352};
    Vec3d lower = fromJawRest(s, Vec3d{0, -0.19, -0.345});
    m.mouthCentre = (upper + lower) * 0.5;
    m.mouthHalfWidth = 0.062 + 0.015 * s.mouthOpen;
    m.mouthHalfHeight = 0.5 * (upper.y - lower.y) - 0.011;
    if (m.mouthHalfHeight < 0) m.mouthHalfHeight = 0;
    m.noseTip = Vec3d{0, -0.085, -0.43 * s.noseScale};
    m.browY = 0.1 + 0.03 * s.browRaise;
    return m;
}

double headDistance(const HeadShape& s, Vec3d p) {
    Vec3d q = mirrorX(p);

    // Skull: the cranium with a flatter forehead and a fuller back.
    double d = sdEllipsoid(p, Vec3d{0, 0.1, 0.04}, Vec3d{0.295, 0.37, 0.385});
    d = smin(d, sdEllipsoid(p, Vec3d{0, 0.02, 0.14}, Vec3d{0.25, 0.3, 0.3}), 0.05);
    // Features change the distance only within their blend width of the surface; far from
    // their bounding spheres they are skipped (most of the time spent making maps is here).
    auto reaches = [&](Vec3d at, Vec3d centre, double radius) {
        return length(at - centre) - radius < std::fabs(d) + 0.1;
    };
    // Temples are a little hollow.
    if (reaches(q, Vec3d{0.33, 0.13, -0.18}, 0.1))
        d = ssub(d, sdEllipsoid(q, Vec3d{0.33, 0.13, -0.18}, Vec3d{0.06, 0.09, 0.1}), 0.06);

    // Mid-face and cheekbones.
    d = smin(d, sdEllipsoid(p, Vec3d{0, -0.07, -0.13}, Vec3d{0.225, 0.22, 0.23}), 0.08);
    d = smin(d, sdEllipsoid(q, Vec3d{0.15, -0.025, -0.22}, Vec3d{0.085, 0.055, 0.08}), 0.06);
    // Brow ridge, lifted when the brows are raised.
    double browY = 0.1 + 0.03 * s.browRaise;
    d = smin(d, sdEllipsoid(q, Vec3d{0.09, browY, -0.305}, Vec3d{0.085, 0.035, 0.05}), 0.05);
    d = smin(d, sdEllipsoid(p, Vec3d{0, browY - 0.01, -0.31}, Vec3d{0.05, 0.035, 0.04}), 0.04);

    // Lower jaw and chin, posed by the jaw angle.
    Vec3d j = toJawRest(s, p);
    Vec3d jq = mirrorX(j);
    double jw = s.jawWidth;
    double jaw =
        sdTaperedCapsule(jq, Vec3d{0.2 * jw, -0.12, 0.05}, Vec3d{0.06, -0.34, -0.22}, 0.07, 0.06);
    jaw = smin(jaw, sdEllipsoid(j, Vec3d{0, -0.355, -0.235}, Vec3d{0.085, 0.06, 0.07}), 0.05);
    jaw = smin(jaw, sdEllipsoid(j, Vec3d{0, -0.25, -0.2}, Vec3d{0.14, 0.09, 0.12}), 0.05);
    double lowerLip =
        sdEllipsoid(j, Vec3d{0, -0.206, -0.328}, Vec3d{0.058, 0.022 * s.lipFullness, 0.032});
    jaw = smin(jaw, lowerLip, 0.02);
    d = smin(d, jaw, 0.07);

    HeadLandmarks m = headLandmarks(s);
    if (!reaches(p, Vec3d{0, -0.05, -0.33}, 0.22)) {
        double neck = sdCapsule(p, Vec3d{0, -0.2, 0.07}, Vec3d{0, -1.0, 0.05}, 0.16);
        if (reaches(q, Vec3d{0.31, -0.01, 0.05}, 0.1)) d = smin(d, earDistance(s, q), 0.025);
        d = smin(d, neck, 0.08);
        return smax(d, s.neckBottom - p.y, 0.02);
    }

    // Upper lip and the philtrum ridge.
    d = smin(d, sdEllipsoid(p, Vec3d{0, -0.162, -0.338}, Vec3d{0.064, 0.02 * s.lipFullness, 0.034}),
             0.025);

    // Mouth: a slit when closed, a deep dark cavity when screaming.
    if (s.mouthOpen > 0) {
        Vec3d c = m.mouthCentre + Vec3d{0, 0, 0.09};
        double cavity = sdEllipsoid(p, c, Vec3d{m.mouthHalfWidth, m.mouthHalfHeight + 0.004, 0.13});
        d = ssub(d, cavity, 0.018);
        // Upper teeth and tongue sit inside the opening.
        double teeth = sdEllipsoid(p, Vec3d{0, -0.185, -0.3}, Vec3d{0.055, 0.02, 0.04});
        double tongue = sdEllipsoid(j, Vec3d{0, -0.215, -0.22}, Vec3d{0.05, 0.02, 0.08});
        d = std::min(d, teeth);
        d = std::min(d, tongue);
    } else {
        d = ssub(d, sdEllipsoid(p, m.mouthCentre + Vec3d{0, 0, -0.01}, Vec3d{0.058, 0.003, 0.03}),
                 0.006);
    }

    // Nose: bridge, tip and wings; nostrils carved underneath.
    double ns = s.noseScale;
    double nose =
        sdTaperedCapsule(p, Vec3d{0, 0.06, -0.315}, Vec3d{0, -0.075, -0.405 * ns}, 0.02, 0.03);
    nose = smin(nose, sdSphere(p, Vec3d{0, -0.085, -0.398 * ns}, 0.033), 0.02);
    nose = smin(nose, sdSphere(q, Vec3d{0.036, -0.104, -0.363 * ns}, 0.027), 0.02);
    d = smin(d, nose, 0.03);
    d = ssub(d, sdEllipsoid(q, Vec3d{0.019, -0.122, -0.38 * ns}, Vec3d{0.011, 0.008, 0.016}),
             0.006);

    // Eye sockets, then the eyeballs and lids inside them.
    d = ssub(d, sdEllipsoid(q, Vec3d{0.102, 0.04, -0.33}, Vec3d{0.062, 0.042, 0.05}), 0.035);
    double eyes = eyeAndLids(s, q, m.eyeRight, m.eyeRadius);
    d = smin(d, eyes, 0.012);

    if (reaches(q, Vec3d{0.31, -0.01, 0.05}, 0.1)) d = smin(d, earDistance(s, q), 0.025);

    // Neck, cut flat at the bottom.
    double neck = sdCapsule(p, Vec3d{0, -0.2, 0.07}, Vec3d{0, -1.0, 0.05}, 0.16);
    d = smin(d, neck, 0.08);
    d = smax(d, s.neckBottom - p.y, 0.02);
    return d;
}
