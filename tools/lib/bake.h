// Baking maps in a model's texture layout: which face (and where on it) each texel shows,
// and the dilation that fills the texels no face covers. Texel (x, y) has its centre at
// u = (x + 0.5) / width, v = (y + 0.5) / height; row 0 is v near 0, the top row of the
// written picture.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct TexelOwner {
    int face = -1;              // -1: no face shows the texel
    double bary[3] = {0, 0, 0}; // weights of the face's corners at the texel centre
};

using FaceTexCoords = std::array<std::array<double, 2>, 3>; // (u, v) of each corner

// margin 0: the texels whose centre lies inside a face, up to a tolerance that closes the
// cracks between neighbours; where faces overlap the later one wins.
// margin > 0: also the texels up to `margin` texels outside each edge of a face, within its
// bounding box grown by margin + 0.5 texels. Each goes to the face
// it is nearest (the earlier one on a tie), with its weights clamped onto that face, so
// that bilinear filtering at a chart's edge reads surface values.
std::vector<TexelOwner> assignTexels(const std::vector<FaceTexCoords>& faces, int width, int height,
                                     double margin);

// Grows the covered texels outwards one ring at a time until every texel is covered, so
// that filtering and mip levels near chart edges do not mix in unset texels. fillRing
// gets each ring's texel indices in ascending order while only the texels before it count
// as covered, and sets each of them from its covered neighbours.
template <typename FillRing>
void dilateRings(int width, int height, std::vector<unsigned char>& covered, FillRing fillRing);

// Calls f(j) for every covered texel j among the 8 neighbours of texel i, in row order.
template <typename F>
void forCoveredNeighbours(int i, int width, int height, const std::vector<unsigned char>& covered,
                          F f) {
    int x = i % width, y = i / width;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            std::size_t j = std::size_t(ny) * width + nx;
            if (covered[j]) f(j);
        }
}

// The uncovered neighbours of the given texels, each once, in ascending order; marks them
// in queued.
std::vector<int> nextRing(const std::vector<int>& texels, int width, int height,
                          const std::vector<unsigned char>& covered,
                          std::vector<unsigned char>& queued);

template <typename FillRing>
void dilateRings(int width, int height, std::vector<unsigned char>& covered, FillRing fillRing) {
    std::vector<unsigned char> queued(covered.size(), 0);
    std::vector<int> all;
    for (std::size_t i = 0; i < covered.size(); ++i)
        if (covered[i]) all.push_back(int(i));
    std::vector<int> ring = nextRing(all, width, height, covered, queued);
    while (!ring.empty()) {
        fillRing(static_cast<const std::vector<int>&>(ring));
        for (int i : ring)
            covered[i] = 1;
        ring = nextRing(ring, width, height, covered, queued);
    }
}
