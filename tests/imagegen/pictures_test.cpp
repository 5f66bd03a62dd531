// The show's nine generated pictures, read back through the engine's own archive and JPEG
// path the way the precalculation loads them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include "lib/image_io.h"
#include "resources/archive.h"
#include "resources/jpeg.h"
#include "show/scenes.h"
#include "support/test_paths.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    int at(int x, int y, int c) const { return rgb[(size_t(y) * width + x) * 3 + c]; }
};

Picture decode(const char* path) {
    Picture p;
    unsigned char* data = brixDecodeJpeg(path, &p.width, &p.height);
    if (data) p.rgb.assign(data, data + size_t(p.width) * p.height * 3);
    free(data);
    return p;
}

// Continuity across the left-right wrap against continuity nearby. Steps are taken
// between the mean colours of neighbouring 4-column groups, so JPEG's per-pixel noise
// averages out while a real discontinuity stays; the reference is the same step at the
// 16 group boundaries on either side of the wrap, so a stretch with more veins than the
// rest of the picture does not count as a seam.
struct Continuity {
    double edge, nearby;
};

Continuity wrapContinuity(const Picture& p) {
    const int group = 4, reach = 16;
    auto step = [&](int x0) {
        double sum = 0;
        for (int y = 0; y < p.height; y++)
            for (int c = 0; c < 3; c++) {
                double before = 0, after = 0;
                for (int k = 0; k < group; k++) {
                    before += p.at(((x0 - group + k) % p.width + p.width) % p.width, y, c);
                    after += p.at((x0 + k) % p.width, y, c);
                }
                sum += std::fabs(before - after) / group;
            }
        return sum / p.height;
    };
    double nearby = 0;
    for (int i = 1; i <= reach; i++)
        nearby += step(i * group) + step(p.width - i * group);
    return {step(0), nearby / (2 * reach)};
}

bool tiles(const Picture& p) {
    Continuity k = wrapContinuity(p);
    return k.edge <= 1.6 * k.nearby;
}

Picture cropped(const Picture& p, int width) {
    Picture c;
    c.width = width;
    c.height = p.height;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < width; x++)
            for (int ch = 0; ch < 3; ch++)
                c.rgb.push_back((unsigned char)p.at(x, y, ch));
    return c;
}

Picture transposed(const Picture& p) {
    Picture t;
    t.width = p.height;
    t.height = p.width;
    t.rgb.resize(p.rgb.size());
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            for (int c = 0; c < 3; c++)
                t.rgb[(size_t(x) * t.width + y) * 3 + c] = p.at(x, y, c);
    return t;
}

void expectTiles(const Picture& p, const char* axis) {
    Continuity k = wrapContinuity(p);
    EXPECT_TRUE(tiles(p)) << "seam across the " << axis << " wrap: step " << k.edge << " against "
                          << k.nearby << " nearby";
}

struct Case {
    const char* path;
    int width, height;
    bool wrapsAcross, wrapsDown;
};

const Case kPictures[] = {
    {"data/envi.jpg", 512, 512, false, false},
    {"data/forest.jpg", 4096, 2048, true, false},
    {"data/marble.jpg", 1024, 1024, true, true},
    {"data/crack.jpg", 1024, 1024, true, true},
    {"data/ovi.jpg", 1024, 512, false, false},
    {"data/sorven_logo.jpg", 1024, 1024, false, false},
    {"data/sorven_credits.jpg", 1024, 1024, false, false},
    {"data/treepart.jpg", 256, 256, false, false},
    {"data/tolmi_gradient.jpg", 128, 128, false, false},
};

class Pictures : public ::testing::TestWithParam<Case> {};

TEST_P(Pictures, AreBaselineColourJpegsOfTheirSizeAndTileWhereRepeated) {
    const Case& c = GetParam();
    ASSERT_NE(brixFindAsset(c.path), nullptr) << c.path << " is not packed";

    // The header as the archive delivers it: three components, sequential (baseline).
    FILE* f = brixOpenFile(c.path);
    ASSERT_NE(f, nullptr);
    JpegHeader header = readJpegHeader(f);
    EXPECT_EQ(header.components, 3);
    EXPECT_TRUE(header.ycbcr);
    EXPECT_FALSE(header.progressive);
    fclose(f);

    Picture p = decode(c.path);
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    ASSERT_EQ(p.rgb.size(), size_t(c.width) * c.height * 3);
    if (c.wrapsAcross) expectTiles(p, "left-right");
    if (c.wrapsDown) expectTiles(transposed(p), "top-bottom");
}

INSTANTIATE_TEST_SUITE_P(Show, Pictures, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n = info.param.path + 5;
                             return n.substr(0, n.find('.'));
                         });

// The seam check must see a seam: the marble with a few columns cut off its right side
// no longer continues into its left side.
TEST(PictureSeams, ACroppedTileDoesNotTile) {
    Picture marble = decode("data/marble.jpg");
    ASSERT_EQ(marble.width, 1024);
    EXPECT_TRUE(tiles(marble));
    EXPECT_FALSE(tiles(cropped(marble, 1004)));
}

// Lettering added over the scene with the texture repeating: it must stay inside the part
// that is visible at the largest zoom (the middle half across; the quad's 4:3 stretch
// leaves 3/8 of the height) and leave the rest black.
void expectFramedLettering(const char* path) {
    Picture p = decode(path);
    ASSERT_EQ(p.width, 1024);
    int minX = p.width, maxX = -1, minY = p.height, maxY = -1, strayLight = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            int v = std::max(p.at(x, y, 0), std::max(p.at(x, y, 1), p.at(x, y, 2)));
            if (v > 96) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            bool border = x < 8 || y < 8 || x >= p.width - 8 || y >= p.height - 8;
            if (border && v > 2) strayLight++;
        }
    ASSERT_GE(maxX, 0) << path << " has no lettering";
    EXPECT_EQ(strayLight, 0) << path << " is not black at its edges";
    EXPECT_GE(minX, p.width / 4);
    EXPECT_LT(maxX, p.width * 3 / 4);
    EXPECT_GE(minY, int(p.height * (0.5 - 0.1875)));
    EXPECT_LT(maxY, int(p.height * (0.5 + 0.1875)));
}

TEST(PictureLayout, LogoAndCreditsSitInTheMiddleOnBlack) {
    expectFramedLettering("data/sorven_logo.jpg");
    expectFramedLettering("data/sorven_credits.jpg");
}

TEST(PictureLayout, LeafMaskIsWhiteInsideAndBlackAtTheClampedEdge) {
    Picture p = decode("data/treepart.jpg");
    ASSERT_EQ(p.width, 256);
    EXPECT_GT(p.at(128, 128, 0), 200);
    int edgeMax = 0;
    for (int i = 0; i < 256; i++)
        edgeMax =
            std::max({edgeMax, p.at(i, 0, 0), p.at(i, 255, 0), p.at(0, i, 0), p.at(255, i, 0)});
    EXPECT_LE(edgeMax, 4);
}

// Sphere mapping puts eye-space "up" at the last stored rows, so the sky (bright) lies in
// the lower half of the file and the ground in the upper half.
TEST(PictureLayout, EnvironmentMapHasTheSkyInItsLastRows) {
    Picture p = decode("data/envi.jpg");
    ASSERT_EQ(p.height, 512);
    double upper = 0, lower = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            (y < p.height / 2 ? upper : lower) += p.at(x, y, 0) + p.at(x, y, 1) + p.at(x, y, 2);
    EXPECT_GT(lower, upper * 1.2);
}

// How sharp the forest stays under the Aargh lens: the scene puts its camera near the
// bottom of the forest sphere (radius 100, centre 90 up) and looks down through 40
// degrees, so it sees only the floor around the bottom pole, rows 15/16 to 16/16 of the
// picture, from about 11 units away. Each view ray is traced to the sphere's facets
// (16 segments, 16 rings, texture coordinates interpolated across each triangle as GL
// does); texels per pixel is the square root of the texel area one screen pixel covers
// at 1280 x 720.
namespace lens {

struct V {
    double x, y, z;
};
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V operator*(V a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V cross(V a, V b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V unit(V a) {
    return a * (1.0 / std::sqrt(dot(a, a)));
}
V of(Vec3 v) {
    return {v.x, v.y, v.z};
}

// World direction through a point of the picture in device units: the shift, the
// perspective, the roll and the look-at undone in that order.
V ray(const Camera& c, double nx, double ny) {
    double f = 1.0 / std::tan(c.fov * M_PI / 360.0);
    double ex = (nx - c.shift.x) * (16.0 / 9.0) / f, ey = (ny - c.shift.y) / f;
    double r = -c.roll * M_PI / 180.0;
    double rx = ex * std::cos(r) - ey * std::sin(r), ry = ex * std::sin(r) + ey * std::cos(r);
    V fwd = unit(of(c.target) - of(c.eye)), side = unit(cross(fwd, of(c.up)));
    return unit(side * rx + cross(side, fwd) * ry + fwd);
}

struct Sphere {
    std::vector<V> p, uv;
    std::vector<int> tri;
};

// The forest sphere as the show builds it (16 x 16) and the Aargh scene places it.
Sphere forestSphere() {
    Sphere s;
    const int n = 16;
    for (int i = 0; i <= n; i++)
        for (int k = 0; k <= n; k++) {
            double phi = (float)(i * M_PI / n), theta = (float)(k * 2.0 * M_PI / n);
            V unitPoint{std::sin(theta) * std::sin(phi), std::cos(phi),
                        std::sin(phi) * std::cos(theta)};
            s.p.push_back(unitPoint * 100.0 + V{0, 90, 0});
            s.uv.push_back({(double)k / n, (double)i / n, 0});
        }
    for (int i = 0; i < n; i++)
        for (int k = 0; k < n; k++) {
            int a = i * (n + 1) + k, c = a + n + 1;
            s.tri.insert(s.tri.end(), {a, c, a + 1, a + 1, c, c + 1});
        }
    return s;
}

// Barycentric texture coordinates where the ray meets triangle t's plane; `inside` says
// whether it meets the triangle itself in front of the eye.
V onTriangle(const Sphere& s, size_t t, V o, V d, bool* inside) {
    V a = s.p[s.tri[t]], e1 = s.p[s.tri[t + 1]] - a, e2 = s.p[s.tri[t + 2]] - a;
    V q = cross(d, e2), r = o - a, m = cross(r, e1);
    double det = dot(e1, q), bu = dot(r, q) / det, bv = dot(d, m) / det;
    *inside = bu >= 0 && bv >= 0 && bu + bv <= 1 && dot(e2, m) / det > 0;
    return s.uv[s.tri[t]] * (1 - bu - bv) + s.uv[s.tri[t + 1]] * bu + s.uv[s.tri[t + 2]] * bv;
}

double texelsPerPixel(const Sphere& s, const Camera& c, int x, int y, int texW, int texH) {
    auto ndc = [](int px, int py, double* nx, double* ny) {
        *nx = 2.0 * (px + 0.5) / 1280 - 1.0;
        *ny = 1.0 - 2.0 * (py + 0.5) / 720;
    };
    double nx, ny;
    ndc(x, y, &nx, &ny);
    V eye = of(c.eye), d = ray(c, nx, ny);
    for (size_t t = 0; t < s.tri.size(); t += 3) {
        bool inside;
        V uv0 = onTriangle(s, t, eye, d, &inside);
        if (!inside) continue;
        ndc(x + 1, y, &nx, &ny);
        V uv1 = onTriangle(s, t, eye, ray(c, nx, ny), &inside);
        ndc(x, y + 1, &nx, &ny);
        V uv2 = onTriangle(s, t, eye, ray(c, nx, ny), &inside);
        double a = (uv1.x - uv0.x) * texW, b = (uv1.y - uv0.y) * texH;
        double e = (uv2.x - uv0.x) * texW, f = (uv2.y - uv0.y) * texH;
        return std::sqrt(std::fabs(a * f - b * e));
    }
    return -1.0;
}

} // namespace lens

TEST(PictureLayout, ForestStaysSharpUnderTheAarghLens) {
    FILE* f = brixOpenFile("data/forest.jpg");
    ASSERT_NE(f, nullptr);
    JpegHeader header = readJpegHeader(f);
    fclose(f);
    lens::Sphere sphere = lens::forestSphere();
    std::vector<double> samples;
    // Views over the whole middle section: every pattern and many beat counts.
    for (int n2 : {0, 13, 37})
        for (float a = 0.1f; a < 19.0f; a += 0.77f) {
            Camera c = aarghCamera(a, n2);
            for (int y = 8; y < 720; y += 32)
                for (int x = 8; x < 1280; x += 32) {
                    double t = lens::texelsPerPixel(sphere, c, x, y, header.width, header.height);
                    if (t >= 0.0) samples.push_back(t);
                }
        }
    ASSERT_FALSE(samples.empty());
    std::sort(samples.begin(), samples.end());
    double low = samples[samples.size() / 10], median = samples[samples.size() / 2];
    printf(
        "forest %dx%d under the Aargh lens: texels per pixel 10%% %.3f, median %.3f, 90%% %.3f\n",
        header.width, header.height, low, median, samples[samples.size() * 9 / 10]);
    // 2048 x 1024 gave a median of 0.13; the picture is kept at twice that. (0.75 would take
    // about 11500 x 5750 texels, beyond the texture size many GL drivers allow.)
    EXPECT_GE(median, 0.25);
}

// Running the generator again gives the same bytes as the build's pictures.
TEST(PictureGenerator, IsDeterministic) {
    char dir[] = "/tmp/brix_imagegen_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string out = dir;
    std::string cmd = "mkdir -p " + out + "/data && " + buildPath("tools/imagegen/imagegen") + " " +
                      out + " /usr/share/fonts/truetype/dejavu > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const Case& c : kPictures) {
        std::string name = std::string(c.path);
        auto slurp = [](const std::string& path) {
            std::vector<char> bytes;
            FILE* f = fopen(path.c_str(), "rb");
            if (!f) return bytes;
            char buf[65536];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                bytes.insert(bytes.end(), buf, buf + n);
            fclose(f);
            return bytes;
        };
        std::vector<char> again = slurp(out + "/" + name);
        std::vector<char> built = slurp(buildPath("content/" + name));
        EXPECT_FALSE(again.empty()) << name;
        EXPECT_TRUE(again == built) << name << " differs between two runs";
        std::remove((out + "/" + name).c_str());
    }
    int cleaned = std::system(("rm -rf " + out).c_str());
    EXPECT_EQ(cleaned, 0);
}

} // namespace
