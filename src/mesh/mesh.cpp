/*
 * Builds a mesh record around caller-owned arrays, computes its per-vertex normals, can derive
 * missing texture coordinates or colours from those normals, and hands the triangles to the render
 * layer once. Smooth shading without seam repair passes the arrays indexed. Flat shading or seam
 * repair instead expands each triangle into three corners of its own. brixDrawMesh then draws the
 * stored handle inside a pushed state and adds the mesh's counts to the frame statistics.
 */
#include "mesh/mesh.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "render/frame.h"
#include "render/geometry.h"
#include "core/hooks.h"
#include "core/math.h"

static const float twoPi = (float)(2.0 * 3.141592653589793);

// A vertex with no direction of its own (only degenerate triangles, triangles whose
// normals cancel, or no triangle at all) points up: a unit normal keeps lighting and the
// generated coordinates finite, and up is right for the flat pieces where it happens.
const Vec3 meshFallbackNormal = {0.0f, 1.0f, 0.0f};

static void normalizeOrFallback(Vec3* v) {
    brixNormalize(v);
    // brixNormalize turns a directionless sum into exactly zero, which is what this test catches.
    if (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f) *v = meshFallbackNormal;
}

void brixMeshNormals(Mesh* mesh) {
    // Sums are gathered over smoothFaces when given, otherwise over faces; a vertex that the
    // chosen list never names keeps zero unless a seam pair copies into it.
    const int32_t* corners = mesh->smoothFaces ? mesh->smoothFaces : mesh->faces;
    Vec3* normals = mesh->normals;
    const Vec3* positions = mesh->positions;
    for (int32_t i = 0; i < mesh->vertexCount; i++)
        normals[i] = Vec3{0.0f, 0.0f, 0.0f};
    // Unit face normals summed: every triangle counts the same, whatever its area.
    for (int32_t k = 0; k < mesh->faceCount; k++) {
        int32_t a = corners[3 * k], b = corners[3 * k + 1], c = corners[3 * k + 2];
        Vec3 n;
        // A zero-area triangle yields (0, 0, 0) and adds nothing.
        brixTriangleNormal(&positions[a], &positions[b], &positions[c], &n);
        for (int32_t v : {a, b, c}) {
            normals[v].x += n.x;
            normals[v].y += n.y;
            normals[v].z += n.z;
        }
    }
    if (mesh->smoothFaces)
        for (int32_t p = 0; p < mesh->seamPairCount; p++)
            normals[mesh->seamPairs[2 * p]] = normals[mesh->seamPairs[2 * p + 1]];
    for (int32_t i = 0; i < mesh->vertexCount; i++)
        normalizeOrFallback(&normals[i]);
}

// Texture coordinates that wrap across a triangle (0.95 next to 0.05) would smear the
// whole texture backwards over it; lifting the small ones past 1 keeps it continuous.
static void repairWrap(float* c0, float* c1, float* c2) {
    const float jump = 0.8f;
    // Example: for 0.95, 0.05 and 0.9, the values 0.95 and 0.05 differ by 0.9, so 0.05 becomes
    // 1.05 and the triangle spans 0.9 to 1.05; values from 0.2 up stay as they are.
    int count = (fabsf(*c0 - *c1) > jump) + (fabsf(*c1 - *c2) > jump) + (fabsf(*c2 - *c0) > jump);
    if (!count) return;
    const float low = 1.0f - jump;
    for (float* c : {c0, c1, c2})
        if (*c < low) *c += 1.0f;
}

static void put3(float* out, float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Flat normals or repaired seams give each triangle corner values of its own: the
// triangles are laid out corner by corner, three vertices each.
static uint32_t compilePerCorner(const Mesh* mesh, uint32_t flags) {
    const bool flat = flags & BRIX_MESH_FLAT;
    const bool repair = flags & BRIX_MESH_REPAIR_SEAMS;
    const size_t corners = 3 * (size_t)(mesh->faceCount > 0 ? mesh->faceCount : 0);
    // One block holds four arrays of 3 floats per corner (positions, normals, texture coordinates,
    // colours); an empty mesh still asks for one corner, so malloc never sees 0.
    float* buffer = (float*)malloc(sizeof(float) * 3 * 4 * (corners ? corners : 1));
    // 0 is returned as the geometry handle when the block cannot be had.
    if (!buffer) return 0;
    float* positions = buffer;
    float* normals = positions + 3 * corners;
    float* texCoords = normals + 3 * corners;
    float* colours = texCoords + 3 * corners;
    for (int32_t k = 0; k < mesh->faceCount; k++) {
        const int32_t* f = mesh->faces + 3 * k;
        Vec3 n = meshFallbackNormal;
        if (flat) {
            brixTriangleNormal(&mesh->positions[f[0]], &mesh->positions[f[1]],
                               &mesh->positions[f[2]], &n);
            if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) n = meshFallbackNormal;
        }
        float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
        if (mesh->texCoords) {
            for (int j = 0; j < 3; j++) {
                u[j] = mesh->texCoords[f[j]].x;
                v[j] = mesh->texCoords[f[j]].y;
            }
            if (repair) {
                repairWrap(&u[0], &u[1], &u[2]);
                repairWrap(&v[0], &v[1], &v[2]);
            }
        }
        for (int j = 0; j < 3; j++) {
            int32_t i = f[j];
            // Corner 3k + j starts at float 3 * (3k + j): triangle 2, corner 1 is corner 7, at
            // floats 21 to 23.
            size_t c = 3 * (3 * (size_t)k + j);
            const Vec3& p = mesh->positions[i];
            put3(positions + c, p.x, p.y, p.z);
            // Smooth corners copy their vertex normal; flat ones keep the triangle's n for all
            // three.
            if (!flat) n = mesh->normals[i];
            put3(normals + c, n.x, n.y, n.z);
            // Two coordinates a corner: r is 0 here.
            put3(texCoords + c, u[j], v[j], 0.0f);
            // Without colours this block stays unwritten and is passed as null below.
            if (mesh->colours)
                put3(colours + c, mesh->colours[i].x, mesh->colours[i].y, mesh->colours[i].z);
        }
    }
    GeometryArrays arrays = {(int32_t)corners,
                             positions,
                             normals,
                             mesh->texCoords ? texCoords : nullptr,
                             mesh->colours ? colours : nullptr,
                             nullptr,
                             mesh->faceCount};
    uint32_t geometry = brixCreateGeometry(&arrays);
    free(buffer);
    return geometry;
}

static uint32_t compileIndexed(const Mesh* mesh) {
    // Vec3 is three packed floats.
    GeometryArrays arrays = {mesh->vertexCount,
                             (const float*)mesh->positions,
                             (const float*)mesh->normals,
                             (const float*)mesh->texCoords,
                             (const float*)mesh->colours,
                             mesh->faces,
                             mesh->faceCount};
    return brixCreateGeometry(&arrays);
}

Mesh* brixCompileMesh(const int32_t* faces, const Vec3* positions, const Vec3* texCoords,
                      const Vec3* colours, const int32_t* smoothFaces, const int32_t* seamPairs,
                      int32_t vertexCount, int32_t faceCount, int32_t seamPairCount,
                      uint32_t flags) {
    // Bits outside the four mesh flags, render flags for instance, are dropped.
    flags &= meshFlagMask;
    Mesh* mesh = (Mesh*)calloc(1, sizeof(Mesh));
    mesh->vertexCount = vertexCount;
    mesh->faceCount = faceCount;
    mesh->positions = positions;
    mesh->texCoords = texCoords;
    mesh->colours = colours;
    mesh->faces = faces;
    mesh->smoothFaces = smoothFaces;
    mesh->seamPairs = seamPairs;
    mesh->seamPairCount = seamPairCount;
    mesh->normals = (Vec3*)malloc(sizeof(Vec3) * (size_t)(vertexCount > 0 ? vertexCount : 1));
    // Normals come first because the generated coordinates and colours below read them.
    brixMeshNormals(mesh);

    // Each generation flag works only when its array argument is null; arrays that are given are
    // used as they are.
    if (!texCoords && (flags & BRIX_MESH_TEXCOORDS_FROM_NORMALS)) {
        Vec3* generated = (Vec3*)malloc(sizeof(Vec3) * (size_t)(vertexCount > 0 ? vertexCount : 1));
        for (int32_t i = 0; i < vertexCount; i++) {
            const Vec3& n = mesh->normals[i];
            // u is the heading around y: a +z normal gives 0.5, +x gives 0.75 and -z gives 1; v
            // runs from 0 facing down to 1 facing up.
            generated[i] = Vec3{atan2f(n.x, n.z) / twoPi + 0.5f, 0.5f * n.y + 0.5f, 0.0f};
        }
        mesh->texCoords = generated;
    }
    if (!colours && (flags & BRIX_MESH_COLORS_FROM_NORMALS)) {
        Vec3* generated = (Vec3*)malloc(sizeof(Vec3) * (size_t)(vertexCount > 0 ? vertexCount : 1));
        for (int32_t i = 0; i < vertexCount; i++) {
            const Vec3& n = mesh->normals[i];
            // Maps each component from -1..1 to 0..1: an up normal gives (0.5, 1, 0.5).
            generated[i] = Vec3{0.5f * n.x + 0.5f, 0.5f * n.y + 0.5f, 0.5f * n.z + 0.5f};
        }
        mesh->colours = generated;
    }

    if (flags & (BRIX_MESH_FLAT | BRIX_MESH_REPAIR_SEAMS))
        mesh->displayList = compilePerCorner(mesh, flags);
    else
        mesh->displayList = compileIndexed(mesh);

    brixProgress();
    return mesh;
}

void brixDrawMesh(const Mesh* mesh, uint32_t renderFlags) {
    // Pushing state keeps the render flags set here from reaching later draws.
    brixPushState();
    brixSetRenderFlags(renderFlags);
    brixDrawGeometry(mesh->displayList);
    framePolygonCount += mesh->faceCount;
    // A per-corner mesh still counts its shared vertices, not its corners.
    frameVertexCount += mesh->vertexCount;
    brixPopState();
}
