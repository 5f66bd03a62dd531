/*
 * Sums fine height offsets for a point in head units. Two noise layers add pores everywhere, then
 * each Expression weight above zero adds its own crease, shaped by groove, placed by the head's
 * landmarks and faded in by smoothstep region masks. Most terms include front, and most use |x|,
 * so a crease appears mirrored on both sides of the face.
 */
#include "skin.h"

#include "lib/noise.h"

namespace {

// A crease across distance t from its centre line: a narrow groove.
double groove(double t, double width) {
    // A Gaussian dip: -1 on the centre line, about -0.37 at t = width, and near 0 beyond three
    // widths.
    return -std::exp(-(t * t) / (width * width));
}

double segmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    // Returns the plain distance from the point to segment ab; clamping h makes points past either
    // end measure to that endpoint.
    double h = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    double ex = px - ax - dx * h, ey = py - ay - dy * h;
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace

double skinRelief(const HeadShape& shape, const Expression& e, Vec3d p) {
    HeadLandmarks m = headLandmarks(shape);
    double front = smoothstep(-0.05, -0.22, p.z); // 1 on the face, 0 behind the ears
    double ax = std::fabs(p.x);
    double h = 0;

    // Pores and unevenness everywhere.
    h += e.pores * 0.0005 * fbm(p * 90.0, 3, 0.5, 11);
    h += e.pores * 0.00018 * noise3(p * 420.0, 12);

    // Forehead lines: gently waving horizontals between brows and crown.
    if (e.forehead > 0) {
        double y0 = m.browY + 0.045, y1 = m.browY + 0.2;
        double region = smoothstep(y0 - 0.01, y0 + 0.02, p.y) *
                        (1 - smoothstep(y1 - 0.05, y1, p.y)) * (1 - smoothstep(0.12, 0.2, ax)) *
                        front;
        if (region > 0) {
            // Noise wobbles the lines, and the ax^2 term bends them upward away from the middle:
            // at ax = 0.1 it adds 0.0008.
            double y = p.y + 0.012 * noise3(p * 9.0, 21) + 0.02 * (ax * ax) * 4;
            double spacing = 0.026;
            double t = y / spacing;
            // dist is the signed offset from the nearest line, with lines where t has fraction
            // 0.5: y = 0.039 gives t = 1.5 and dist 0, and the range is ±0.013.
            double dist = (t - std::floor(t) - 0.5) * spacing;
            double lineId = std::floor(t);
            // Each line keeps a fixed strength between 0.6 and 1, hashed from its index.
            double strength = 0.6 + 0.4 * hashUnit(hash3(static_cast<int>(lineId), 3, 4, 77));
            // Lines break up towards the temples.
            double breakup = smoothstep(-0.3, 0.3, noise3(Vec3d{p.x * 14, lineId, 0.5}, 23));
            h += e.forehead * 0.0022 * region * strength * breakup * groove(dist, 0.0035);
        }
    }
    // Frown lines between the brows.
    if (e.frown > 0) {
        double region = smoothstep(m.browY + 0.06, m.browY - 0.01, p.y) *
                        smoothstep(m.browY - 0.07, m.browY - 0.01, p.y) * front;
        // A line that slants outward as it rises: it is 0.022 from the middle at brow height and
        // 0.008 further out 0.1 higher.
        double d = std::fabs(ax - 0.022 - 0.08 * (p.y - m.browY));
        h += e.frown * 0.002 * region * groove(d, 0.004);
    }
    // Crow's feet fanning out of the outer eye corners, and the lid creases.
    if (e.eyes > 0) {
        Vec3d corner = Vec3d{m.eyeRight.x + m.eyeRadius + 0.012, m.eyeRight.y, 0};
        double dx = ax - corner.x, dy = p.y - corner.y;
        double r = std::sqrt(dx * dx + dy * dy);
        // Only on the outer side of the corner, within 0.06 of it.
        if (dx > -0.005 && r < 0.06) {
            double ang = std::atan2(dy, dx);
            // |sin| peaks every pi/7 in angle, and groove(1 - fan) is deepest at those peaks, so
            // creases radiate from the corner.
            double fan = std::fabs(std::sin(ang * 7.0 + 0.3));
            double region = smoothstep(0.06, 0.02, r) * smoothstep(-0.005, 0.01, dx) * front;
            h += e.eyes * 0.0018 * region * groove(1 - fan, 0.12);
        }
        // The distance from a circle 0.018 wider than the eye, centred 0.012 below it; above keeps
        // only its upper arc as the lid crease.
        double lid =
            std::fabs(std::sqrt((ax - m.eyeRight.x) * (ax - m.eyeRight.x) +
                                (p.y - m.eyeRight.y + 0.012) * (p.y - m.eyeRight.y + 0.012)) -
                      (m.eyeRadius + 0.018));
        double above = smoothstep(m.eyeRight.y - 0.005, m.eyeRight.y + 0.01, p.y) * front;
        h += e.eyes * 0.0015 * above * groove(lid, 0.0035);
    }
    // Nasolabial folds from the nose wings down past the mouth corners.
    if (e.cheeks > 0) {
        // The fold runs from (0.05, -0.09) beside the nose to just outside the mouth corner, and
        // its lower end drops a further 0.04 per unit of mouthOpen.
        double d = segmentDistance2(ax, p.y, 0.05, -0.09, m.mouthHalfWidth + 0.03,
                                    m.mouthCentre.y - 0.05 - 0.04 * shape.mouthOpen);
        h += e.cheeks * 0.003 * front * groove(d, 0.006);
    }
    // Scrunched nose bridge.
    if (e.noseBridge > 0) {
        double region = smoothstep(0.06, 0.0, ax) * smoothstep(-0.05, 0.0, p.y) *
                        smoothstep(0.07, 0.03, p.y) * front;
        // Horizontal grooves every 0.011 across the bridge, offset like the forehead lines.
        double t = p.y / 0.011;
        double dist = (t - std::floor(t) - 0.5) * 0.011;
        h += e.noseBridge * 0.0018 * region * groove(dist, 0.0025);
    }
    // Vertical lines on the lips.
    if (e.lips > 0) {
        double dx = p.x / (m.mouthHalfWidth + 0.005);
        double dy = (p.y - m.mouthCentre.y) / (m.mouthHalfHeight + 0.05);
        // An elliptical mask around the mouth: full where the normalised radius squared is under
        // 0.7, gone at 1.
        double lipRegion = smoothstep(1.0, 0.7, dx * dx + dy * dy) * front;
        if (lipRegion > 0) {
            // Signed p.x, so the vertical lines run evenly across the whole mouth every 0.006,
            // wobbled by noise.
            double t = p.x / 0.006 + 0.3 * noise3(p * 40.0, 31);
            double dist = (t - std::floor(t) - 0.5) * 0.006;
            h += e.lips * 0.00035 * lipRegion * groove(dist, 0.0012);
        }
    }
    return h;
}
