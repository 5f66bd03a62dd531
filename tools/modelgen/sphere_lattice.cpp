/*
 * Builds a closed, sphere-like mesh. It places one canonical point per pole and per ring-segment
 * position with the caller's function, then adds triangles whose corners are texture copies of
 * those points. A quad inside the chart rectangle takes its corners from the second chart, and
 * every other quad from the band. The keys passed to addCopy decide which corners share a vertex
 * and which become seam duplicates, and sphereLayoutSeams counts those duplicates ahead of time.
 */
#include "sphere_lattice.h"

namespace {

bool inChart(const SphereLayout& L, int ring, int seg) {
    return ring >= L.chartRing0 && ring < L.chartRing1 && seg >= L.chartSeg0 && seg < L.chartSeg1;
}

double lerpRect(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

int sphereLayoutSeams(const SphereLayout& L) {
    // The closing column at s == S gives one duplicate per ring, and each extra pole copy gives
    // one. The 2 * (rings + segments) term counts the border points of the chart rectangle, each
    // of which also needs a band copy.
    int seams = L.rings + (L.topPoleCopies - 1) + (L.bottomPoleCopies - 1);
    if (L.chartRing1 > L.chartRing0)
        seams += 2 * ((L.chartRing1 - L.chartRing0) + (L.chartSeg1 - L.chartSeg0));
    return seams;
}

ModelBuilder buildSphereLattice(const SphereLayout& L,
                                const std::function<Vec3d(double, double)>& place) {
    ModelBuilder b;
    const int R = L.rings, S = L.segments;
    addPoint(b, place(0, 0));
    for (int r = 1; r <= R; ++r) {
        // Rings sit at equal polar steps strictly between the poles: with R = 3, theta is pi/4,
        // pi/2 and 3pi/4.
        double theta = kPi * r / (R + 1);
        for (int s = 0; s < S; ++s)
            addPoint(b, place(theta, 2 * kPi * s / S));
    }
    addPoint(b, place(kPi, 0));
    const int bottom = 1 + R * S;
    // s % S folds s == S back onto segment 0, so the closing column reuses the first column's
    // points.
    auto point = [&](int r, int s) { return 1 + (r - 1) * S + (s % S); };

    // Copy keys: 0 band, 1 band at the wrapped meridian, 2 second chart, 100+ pole groups.
    auto bandVertex = [&](int r, int s) {
        double u = lerpRect(L.band.u0, L.band.u1, static_cast<double>(s) / S);
        double v = lerpRect(L.band.v0, L.band.v1, static_cast<double>(r) / (R + 1));
        // Key 1 at s == S makes the wrapped column its own vertex with u = band.u1, while s = 0
        // keeps band.u0.
        return addCopy(b, point(r, s), s == S ? 1 : 0, u, v);
    };
    auto chartVertex = [&](int r, int s) {
        double u = lerpRect(L.chart.u0, L.chart.u1,
                            static_cast<double>(s - L.chartSeg0) / (L.chartSeg1 - L.chartSeg0));
        double v = lerpRect(L.chart.v0, L.chart.v1,
                            static_cast<double>(r - L.chartRing0) / (L.chartRing1 - L.chartRing0));
        return addCopy(b, point(r, s), 2, u, v);
    };
    auto poleVertex = [&](bool top, int s) {
        int copies = top ? L.topPoleCopies : L.bottomPoleCopies;
        // Segments are shared out evenly: with S = 8 and 3 copies, s 0-2 go to group 0, 3-5 to
        // group 1 and 6-7 to group 2.
        int group = s * copies / S;
        // The copy sits above the middle of the segments its group serves.
        int first = (group * S + copies - 1) / copies;
        // first and last are rounded-up bounds of the group: for group 1 above they are 3 and 6,
        // so u sits at 4.5/8 of the band.
        int last = ((group + 1) * S + copies - 1) / copies;
        double u = lerpRect(L.band.u0, L.band.u1, 0.5 * (first + last) / S);
        double v = top ? L.band.v0 : L.band.v1;
        return addCopy(b, top ? 0 : bottom, 100 + group, u, v);
    };

    // The top fan joins a pole copy to two neighbours on ring 1.
    for (int s = 0; s < S; ++s)
        addTriangle(b, poleVertex(true, s), bandVertex(1, s), bandVertex(1, s + 1));
    for (int r = 1; r < R; ++r)
        for (int s = 0; s < S; ++s) {
            int a, bb, c, d;
            // The whole quad comes from one chart, so its four corners share a copy key.
            if (inChart(L, r, s)) {
                a = chartVertex(r, s);
                bb = chartVertex(r, s + 1);
                c = chartVertex(r + 1, s + 1);
                d = chartVertex(r + 1, s);
            } else {
                a = bandVertex(r, s);
                bb = bandVertex(r, s + 1);
                c = bandVertex(r + 1, s + 1);
                d = bandVertex(r + 1, s);
            }
            // Alternate the diagonal so the lattice has no preferred slant.
            if ((r + s) & 1) {
                addTriangle(b, a, d, c);
                addTriangle(b, a, c, bb);
            } else {
                addTriangle(b, a, d, bb);
                addTriangle(b, bb, d, c);
            }
        }
    for (int s = 0; s < S; ++s)
        addTriangle(b, bandVertex(R, s), poleVertex(false, s), bandVertex(R, s + 1));
    return b;
}
