#include "mesh/shapes.h"

#include <cmath>
#include <cstdlib>

static const double pi = 3.141592653589793;

void brixLatticeFaces(int32_t* faces, int rows, int columns) {
    const int stride = columns + 1;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            int32_t a = r * stride + c;
            int32_t b = r * stride + c + 1;
            int32_t cc = (r + 1) * stride + c + 1;
            int32_t d = (r + 1) * stride + c;
            int32_t* cell = faces + 6 * (r * columns + c);
            cell[0] = a, cell[1] = d, cell[2] = cc;
            cell[3] = a, cell[4] = cc, cell[5] = b;
        }
    }
}

static Vec3* allocVec3(int count) {
    return (Vec3*)malloc(sizeof(Vec3) * (size_t)(count > 0 ? count : 1));
}
static int32_t* allocFaces(int count) {
    return (int32_t*)malloc(sizeof(int32_t) * 3 * (size_t)(count > 0 ? count : 1));
}

Mesh* brixMakeSphere(int segments, int rings, uint32_t flags) {
    int vertexCount = (rings + 1) * (segments + 1);
    int faceCount = 2 * segments * rings;
    Vec3* positions = allocVec3(vertexCount);
    Vec3* texCoords = allocVec3(vertexCount);
    int32_t* faces = allocFaces(faceCount);
    // u runs from +z through +x; the first and last segment are separate vertices at the
    // same place so the texture can wrap, and ring 0 is the top pole.
    for (int i = 0; i <= rings; i++) {
        double phi = (float)(i * pi / rings);
        for (int k = 0; k <= segments; k++) {
            double theta = (float)(k * 2.0 * pi / segments);
            int index = i * (segments + 1) + k;
            positions[index] = Vec3{(float)(sin(theta) * sin(phi)), (float)cos(phi),
                                    (float)(sin(phi) * cos(theta))};
            texCoords[index] = Vec3{(float)k / (float)segments, (float)i / (float)rings, 0.0f};
        }
    }
    brixLatticeFaces(faces, rings, segments);
    return brixCompileMesh(faces, positions, texCoords, nullptr, nullptr, nullptr, vertexCount,
                           faceCount, 0, flags);
}

Mesh* brixMakeBox(float halfSize, uint32_t flags) {
    const float h = halfSize;
    // Each face has its own four corners so that every face carries the whole texture.
    static const float corners[24][3] = {
        {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1},   // y = +h
        {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},  // y = -h
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},  // z = -h
        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},   // z = +h
        {1, -1, -1},  {1, -1, 1},  {1, 1, 1},  {1, 1, -1},   // x = +h
        {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}; // x = -h
    static const int32_t triangles[36] = {0,  2,  1,  0,  3,  2,  4,  5,  6,  4,  6,  7,
                                          8,  10, 9,  8,  11, 10, 12, 13, 14, 12, 14, 15,
                                          16, 18, 17, 16, 19, 18, 20, 21, 22, 20, 22, 23};
    static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vec3* positions = allocVec3(24);
    Vec3* texCoords = allocVec3(24);
    int32_t* faces = allocFaces(12);
    for (int i = 0; i < 24; i++) {
        positions[i] = Vec3{corners[i][0] * h, corners[i][1] * h, corners[i][2] * h};
        texCoords[i] = Vec3{uv[i % 4][0], uv[i % 4][1], 0.0f};
    }
    for (int i = 0; i < 36; i++)
        faces[i] = triangles[i];
    return brixCompileMesh(faces, positions, texCoords, nullptr, nullptr, nullptr, 24, 12, 0,
                           flags);
}

Mesh* brixMakeGrid(int columns, int rows, Vec3 spacing, uint32_t flags) {
    int vertexCount = (rows + 1) * (columns + 1);
    int faceCount = 2 * columns * rows;
    Vec3* positions = allocVec3(vertexCount);
    Vec3* texCoords = allocVec3(vertexCount);
    int32_t* faces = allocFaces(faceCount);
    // Offset by half a cell more than half the count (integer half): the plane sits
    // half a cell toward negative x and z, where the scenes expect it.
    float offsetX = (float)(columns / 2) + 0.5f;
    float offsetZ = (float)(rows / 2) + 0.5f;
    for (int i = 0; i <= rows; i++) {
        for (int k = 0; k <= columns; k++) {
            int index = i * (columns + 1) + k;
            positions[index] =
                Vec3{spacing.x * ((float)k - offsetX), 0.0f, spacing.z * ((float)i - offsetZ)};
            texCoords[index] = Vec3{(float)k, (float)i, 0.0f};
        }
    }
    brixLatticeFaces(faces, rows, columns);
    return brixCompileMesh(faces, positions, texCoords, nullptr, nullptr, nullptr, vertexCount,
                           faceCount, 0, flags);
}
