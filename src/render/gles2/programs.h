// Programs generated from the fixed-function state in the render layer's record: one per
// distinct key (each unit's target, texture environment and coordinate generation, fog,
// alpha test, normalisation), compiled on first use and kept for the context's life.
#pragma once

#include <cstdint>
#include <string>

// The GLSL dialects one source is written for: the body is GLSL ES 1.00 that desktop GLSL
// also accepts; a prefix per dialect sets the version and maps the few words that differ.
enum Gles2Dialect { GLES2_DESKTOP_110, GLES2_ES_100, GLES2_CORE_150 };
// The dialect of the programs that draw: ES 1.00 where the GL is WebGL.
extern const Gles2Dialect gles2LiveDialect;

// Whether the GL applies its own alpha test to the programs' fragments, as a fragment
// operation after them: a desktop compatibility context does, ES and WebGL have none. Where
// it does, the state programs leave the test to it.
extern const bool gles2GlTestsAlpha;

// Vertex attribute slots, bound before linking. Slot 0 is the position (on a compatibility
// context attribute 0 is what provokes a vertex).
enum { GLES2_POSITION = 0, GLES2_COLOR = 1, GLES2_NORMAL = 2, GLES2_TEXCOORD0 = 3 };

struct Gles2UnitKey {
    int32_t texture2D;  // 1: the unit samples its texture
    int32_t genS, genT; // 0 or the generation mode
    int32_t envMode, combineRgb, combineAlpha;
    int32_t source[6], operand[6]; // rgb 0..2, alpha 0..2
    int32_t projective;  // 1: the texture matrix may leave q other than 1 (a division a fragment)
    int32_t clampBorder; // GLS_CLAMP_S | GLS_CLAMP_T: GL_CLAMP's border drawn by the program
};

struct Gles2Key {
    Gles2UnitKey units[4];
    int32_t fogMode;   // 0: no fog
    int32_t alphaFunc; // 0: no alpha test
    int32_t normalize;
    int32_t colourArray; // 1: the colour comes from each vertex; 0: one current colour
};

// The key of what the record holds now.
void gles2KeyFromState(Gles2Key* key, bool colourArray);
// The vertex and fragment shader sources for a key in a dialect.
void gles2Sources(const Gles2Key& key, Gles2Dialect dialect, std::string* vertex,
                  std::string* fragment);
// GLSL of a function `vec4 <function>(vec2 st)` that samples `sampler` as GL_CLAMP with
// linear filtering does, on the axes given (GLS_CLAMP_S, GLS_CLAMP_T), while the GL clamps to
// the edge: the bilinear weight of the texels beyond the edge goes to the border colour
// (transparent black). `size` names a vec2 uniform holding level 0's size in texels. With
// no axes, a plain texture2D.
std::string gles2ClampedFetch(const std::string& function, const std::string& sampler,
                              const std::string& size, unsigned axes);
// Compiles and links a key's program in the current context (0 on failure, with the
// driver's log in `log`). Attribute slots and samplers are set.
unsigned gles2CompileProgram(const Gles2Key& key, Gles2Dialect dialect, std::string* log);
// The same for hand-written bodies (GLSL ES 1.00 without a version line), with the same
// attribute slots and u_texture0..3 on units 0..3.
unsigned gles2CompileBodies(const std::string& vertex, const std::string& fragment,
                            Gles2Dialect dialect, std::string* log);

// Makes the program of the record's state (and the draw's colour source) current and gives it the
// record's uniforms. false when that program does not compile: the caller falls back to the fixed
// backend.
bool gles2UseStateProgram(bool colourArray);
// Which program is current is forgotten (something else was made current).
void gles2ProgramUnbound();
// Makes one of the backend's own programs current (not a state program): the GL's alpha
// test, which the record's state would have it apply, is switched off for it.
void gles2UseOwnProgram(unsigned program);
// A new context: nothing compiled is kept (the old context's objects are gone with it).
void gles2ForgetPrograms();
// Compiles a set of programs covering every feature the generator has; false, with the
// reason, when one fails. BRIX_RENDERER_FAULT=compile makes it fail on purpose.
bool gles2ProbePrograms(char* why, int whySize);
// Programs compiled so far in this context, and key changes seen (for the statistics).
int gles2ProgramCount();
// Triangles from the stream buffer for a program of the caller's own: `count` vertices of
// `floats` floats, the 2D position then pairs on the texture coordinate slots.
void gles2DrawOwnTriangles(const float* vertices, int count, int floats);
