// The two backends behind the render layer's record: gl1/ draws with the fixed-function
// pipeline (the reference), gles2/ with programs generated from the same record. The
// layer's own code calls these; which one runs is brixShaderBackendActive().
#pragma once

#include <cstdint>

// From render/glstate.h, which this header does not include (it carries no GL).
extern bool glsSendsFixedState;
void glsSendFixedState();

inline bool brixShaderBackendActive() {
    return !glsSendsFixedState;
}

// An immediate-mode batch: `count` vertices of `floats` floats each (the position, then
// the colour when colourArray, then each unit's coordinates whose texCoordArray is set).
struct BatchArrays {
    unsigned primitive; // GL_TRIANGLES, GL_QUADS or GL_POLYGON
    const float* packed;
    int floats, count;
    bool colourArray;
    bool texCoordArray[4]; // one a texture unit
};
void gl1DrawBatch(const BatchArrays& b);
void gles2DrawBatch(const BatchArrays& b);

// Static geometry: a display list for the fixed backend, vertex and index buffers for the
// shader one (which the fixed backend can draw too, after a fallback).
struct GeometryArrays;
uint32_t gl1CreateGeometry(const GeometryArrays* a);
void gl1DrawGeometry(uint32_t list);
void gl1DeleteGeometry(uint32_t list);
// The fixed pipeline's client arrays for a mesh: positions and normals, the same texture
// coordinates on every unit, colours; pointers, or offsets into the bound buffer.
struct MeshArrayPointers {
    int stride;
    const void *positions, *normals, *texCoords, *colours;
    bool hasTexCoords, hasColours;
};
void gl1SetMeshArrays(const MeshArrayPointers& m);
void gl1ClearMeshArrays(const MeshArrayPointers& m);
uint32_t gles2CreateGeometry(const GeometryArrays* a);
void gles2DrawGeometry(uint32_t geometry, bool shader);
void gles2DeleteGeometry(uint32_t geometry);
bool gles2IsGeometry(uint32_t geometry);

// Mipmaps of an RGBA picture: GLU's builder for the fixed backend, the same box filter in
// the engine for the shader one.
void gl1BuildMipmaps(int internalFormat, int width, int height, const void* rgba);
void gles2BuildMipmaps(int internalFormat, int width, int height, const void* rgba);

// The shader backend leaves the GL as the fixed one expects it (no program, no buffers,
// no generic arrays), before a fallback.
void gles2Leave();
// A new context: the shader backend's objects of the old one are gone.
void gles2ForgetContext();
void gles2ForgetPasses();

// Chains of full-picture passes that the shader backend draws as one program. The caller
// has bound the textures through the record (units 0 and 1 for the taps; each level on unit
// 0 in turn for the compose, so their sampling parameters are set). false where the backend
// cannot (too few texture units, a program that does not compile): the caller then draws the
// passes one by one.
struct Texture;
struct FusedTaps {
    const Texture *source, *tint; // tint may be null
    const float (*offsets)[2];    // each tap's shift in the destination's 0..1 coordinates
    int taps;
    float weight; // every tap's colour
    int factors;  // the sum multiplied by itself this many times (1: as it is)
};
bool gles2DrawFusedTaps(const FusedTaps& t);
struct FusedCompose {
    const Texture* levels[16];
    int count, first;        // levels first..count-1 are summed, four a pass
    float fade;              // the first level's weight
    const Texture* added;    // null, or a layer added over the sum
    float addedCoords[4][2]; // its coordinates at the corners (texture matrix applied)
    float addedLevel;
    bool overFirst; // the target holds the first level (fade 1): the rest is added over it
};
bool gles2DrawFusedCompose(const FusedCompose& c);
