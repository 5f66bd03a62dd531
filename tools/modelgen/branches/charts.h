// Texture layout by charts: tube charts unroll one branch around its axis, planar charts
// project along a direction. The number of vertex copies the layout causes is tuned to an
// exact figure by moving single faces between charts.
#pragma once

#include "field.h"
#include "model_layout.h"

struct ChartParam {
    enum Kind { Planar, Tube } kind = Planar;
    Vec3d origin, axisU, axisV; // planar: u, v = offsets along axisU, axisV
    int branch = -1;            // tube: the branch whose axis it unrolls around
    double seamAngle = 0;       // tube: where the unrolled chart is cut
};

struct ChartLayout {
    std::vector<ChartParam> charts;
    std::vector<int> faceChart;
};

// A parallel-transported frame along every branch, so the unrolling angle does not twist.
struct TubeFrames {
    const BranchField* field = nullptr;
    std::vector<std::vector<Vec3d>> normals; // per branch point
};

TubeFrames makeTubeFrames(const BranchField& f);
// Angle about the axis (-pi..pi], arc length along it and distance from it.
void tubeCoords(const TubeFrames& tf, int branch, Vec3d p, double* angle, double* along,
                double* dist);
ChartParam planarChart(Vec3d origin, Vec3d normal);

// Chart-local corner coordinates (surface units) and copy keys for every face.
FaceUV faceChartCorners(const TriMesh& m, const ChartLayout& c, const TubeFrames& tf, int face);
std::vector<FaceUV> chartCorners(const TriMesh& m, const ChartLayout& c, const TubeFrames& tf);

// Turns each tube chart's cut to where it splits the fewest vertices.
void chooseSeams(const TriMesh& m, ChartLayout& c, const TubeFrames& tf);

// Moves faces between neighbouring charts (or into charts of their own when ownCharts is
// set) until the layout gives exactly targetVertices output vertices. Small steps come from
// moving chart boundaries, so the layout needs boundaries to start from (several charts).
bool tuneVertexCount(const TriMesh& m, ChartLayout& c, const TubeFrames& tf, int targetVertices,
                     bool ownCharts);

// Packs the charts into a width x height atlas (with padding texels around each) and turns
// the chart-local coordinates into texture coordinates in 0..1.
void packCharts(const TriMesh& m, std::vector<FaceUV>& corners, int charts, int width, int height,
                double padding);
