/*
 * Keeps a record of the GL state the engine sets, so each setter can skip a call whose value the
 * GL already holds, and so the shader backend can read fixed-pipeline state that never reaches a
 * programmable GL. glsReset takes a fresh context's initial values, glsForget reads the GL back
 * after outside changes, and each setter compares, sends and then records. While
 * glsSendsFixedState is false, fixed-only state is recorded without being sent, and fixedSerial
 * counts those changes; glsSendFixedState later sends it all to the GL. Matrices are built on the
 * CPU for each stack and loaded whole, and attribute brackets copy the record.
 */
#include "render/glstate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Unknown values: an enum no GL call takes, a NaN, -1 for a switch.
static const GLenum UNKNOWN = 0xFFFFFFFFu;
// A -1 in an int8_t switch slot (caps, masks, materialSet, unpackTight) marks a value unknown. The
// pops skip it, and no setter's comparison can match it, so the next set is always sent.
static const int8_t UNKNOWN_SWITCH = -1;

namespace {

// Capabilities that live once per context. Index = position in this list.
const GLenum globalCaps[] = {
    GL_CULL_FACE,      GL_LIGHTING,     GL_BLEND,        GL_FOG,
    GL_DEPTH_TEST,     GL_NORMALIZE,    GL_AUTO_NORMAL,  GL_ALPHA_TEST,
    GL_COLOR_MATERIAL, GL_DITHER,       GL_LINE_SMOOTH,  GL_POLYGON_SMOOTH,
    GL_POINT_SMOOTH,   GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LINE_STIPPLE,
    GL_LOGIC_OP,       GL_CLIP_PLANE0,  GL_CLIP_PLANE1,  GL_CLIP_PLANE2,
    GL_CLIP_PLANE3,    GL_CLIP_PLANE4,  GL_CLIP_PLANE5,  GL_MULTISAMPLE_ARB};
// A cap in neither this list nor unitCaps has no slot, so glsSetEnabled sends it every time and
// records nothing.
enum { GLOBAL_CAPS = sizeof globalCaps / sizeof globalCaps[0] };
// GL's initial value of each: only dithering and multisampling start on.
bool globalCapInitial(GLenum cap) {
    // glsReset takes each global cap's starting switch from this; every cap not named here starts
    // off.
    return cap == GL_DITHER || cap == GL_MULTISAMPLE_ARB;
}

// Per-unit caps are held for the unit that is active when glsSetEnabled runs; all of them count as
// fixed-only through fixedOnlyCap's default case.
const GLenum unitCaps[] = {GL_TEXTURE_1D,    GL_TEXTURE_2D,    GL_TEXTURE_GEN_S,
                           GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
enum { UNIT_CAPS = sizeof unitCaps / sizeof unitCaps[0] };

const GLenum envNames[] = {GL_TEXTURE_ENV_MODE,   GL_COMBINE_RGB_ARB,    GL_COMBINE_ALPHA_ARB,
                           GL_SOURCE0_RGB_ARB,    GL_SOURCE1_RGB_ARB,    GL_SOURCE2_RGB_ARB,
                           GL_SOURCE0_ALPHA_ARB,  GL_SOURCE1_ALPHA_ARB,  GL_SOURCE2_ALPHA_ARB,
                           GL_OPERAND0_RGB_ARB,   GL_OPERAND1_RGB_ARB,   GL_OPERAND2_RGB_ARB,
                           GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_OPERAND2_ALPHA_ARB};
// Lines up index for index with envNames: for example, index 3 (GL_SOURCE0_RGB_ARB) starts as
// GL_TEXTURE and index 9 (GL_OPERAND0_RGB_ARB) as GL_SRC_COLOR; glsReset copies the whole array
// into each unit.
const GLint envInitial[] = {GL_MODULATE,     GL_MODULATE,     GL_MODULATE,  GL_TEXTURE,
                            GL_PREVIOUS_ARB, GL_CONSTANT_ARB, GL_TEXTURE,   GL_PREVIOUS_ARB,
                            GL_CONSTANT_ARB, GL_SRC_COLOR,    GL_SRC_COLOR, GL_SRC_ALPHA,
                            GL_SRC_ALPHA,    GL_SRC_ALPHA,    GL_SRC_ALPHA};
enum { ENV_NAMES = sizeof envNames / sizeof envNames[0] };

// What the GL holds as current colour and coordinates (NaN: unknown), apart from the
// engine's own current values in the state record.
float glColorHeld[4];
// glsColor and glsTexCoord compare against these, not against the record. While the shader backend
// keeps the fixed state to itself, the record moves on and these stay at what the GL last got. A
// NaN from glsForgetCurrentValues forces the next value out.
float glTexCoordHeld[GLS_UNITS][2];

// Linear search; -1 when absent, which callers take to mean no slot.
int indexOf(const GLenum* list, int count, GLenum value) {
    for (int i = 0; i < count; i++)
        if (list[i] == value) return i;
    return -1;
}

// One texture unit's part of the record: only the GL_TEXTURE_2D binding is kept, and texture
// generation only for s and t.
struct UnitState {
    int8_t caps[UNIT_CAPS];
    // UNKNOWN after glsTextureNameRenewed, so the next bind of any name on this unit is sent.
    GLuint bound;
    GLint env[ENV_NAMES];
    float envColor[4];
    GLint genMode[2]; // s, t
    float plane[2][4];
    float texCoord[2];
};

// The whole per-context record. A bracket push copies it by value, and the matrices live apart in
// stacks.
struct State {
    int8_t caps[GLOBAL_CAPS];
    UnitState units[GLS_UNITS];
    // A unit index, not the GL enum; readers treat a negative value as unknown.
    int activeUnit;
    GLenum blendSource, blendDestination, alphaFunc;
    float alphaRef;
    GLenum depthFunc;
    int8_t depthMask, colorMask;
    GLenum cullFace, frontFace, shadeModel;
    GLenum stencilFunc;
    GLint stencilRef;
    GLuint stencilMask;
    GLenum stencilOp[3];
    GLenum perspectiveHint, fogHint;
    GLint fogMode;
    float fogDensity, fogStart, fogEnd, fogColor[4];
    int viewport[4], scissor[4];
    float clearColor[4];
    double clearDepth;
    float color[4];
    // 1 once glsMaterialDefaults has sent the material; 0 or -1 makes it send again.
    int8_t materialSet;
    int8_t unpackTight;
};

State state;

// Texture parameters and level 0's size, per texture name. Names index the table, which
// grows to the largest name seen: Mesa hands names out from 1 upwards, and WebGL's names
// only grow over a run. Beyond NAME_LIMIT a name is not tracked: its parameters are always
// sent, and a GL_CLAMP sent as clamp-to-edge would lose its border, so no driver is known to
// give such names.
enum { NAME_LIMIT = 1 << 20 };
struct TextureParams {
    GLint minFilter, magFilter, wrapS, wrapT; // as asked for
    GLint glWrapS, glWrapT;                   // as sent (GL_CLAMP may go as GL_CLAMP_TO_EDGE)
};
// All six unknown, so the next glsTexParameter of each kind on a name is sent whatever its value.
const TextureParams paramsUnknown = {(GLint)UNKNOWN, (GLint)UNKNOWN, (GLint)UNKNOWN,
                                     (GLint)UNKNOWN, (GLint)UNKNOWN, (GLint)UNKNOWN};
struct TextureRecord {
    TextureParams params;
    // 0 x 0: not known. Kept when the parameters are forgotten: it is what was uploaded,
    // not something the GL could have changed behind us.
    int width, height;
};
// Indexed by texture name; name 0, the default texture, gets a record like any other.
std::vector<TextureRecord> textureRecords;

// The record of a name, made when first asked for; null for names not tracked.
TextureRecord* textureRecord(GLuint name) {
    // Both refusals leave glsTexParameter and glsTextureLevelSize sending or ignoring without
    // recording.
    if (name == UNKNOWN || name >= NAME_LIMIT) return nullptr;
    // Grows to at least twice its size. From empty, name 5 makes 6 records; then name 7 makes
    // max(8, 12) = 12. New records start with unknown parameters and a 0 x 0 size.
    if (name >= textureRecords.size())
        textureRecords.resize(std::max<size_t>(name + 1, textureRecords.size() * 2),
                              {paramsUnknown, 0, 0});
    return &textureRecords[name];
}

// As textureRecord, without making one: null for a name never recorded.
const TextureRecord* knownTextureRecord(GLuint name) {
    // Never grows the table, so readers that only look (size, clamp axes) add no records for the
    // names they are given.
    return name < textureRecords.size() ? &textureRecords[name] : nullptr;
}

// GL_CLAMP's border drawn by the programs instead of the GL: WebGL has no GL_CLAMP, and a
// native run can ask for the same, to check the programs against the real thing.
#ifdef __EMSCRIPTEN__
bool clampEmulation = true;
#else
bool clampEmulation = false;
#endif

// Matrices: column-major 4 x 4, as GL stores them.
enum { STACK_DEPTH = 32, STACKS = 2 + GLS_UNITS };
// One matrix stack; only pushes within STACK_DEPTH keep their own copy of the top.
struct Stack {
    float m[STACK_DEPTH][16];
    int depth;    // pushes done, the top is m[min(depth, STACK_DEPTH - 1)]
    float gl[16]; // what the GL holds, NaN when unknown
};
// Index 0 is modelview, 1 is projection, and 2 + unit is each unit's texture matrix, as
// currentStack picks them.
Stack stacks[STACKS];
// The engine's mode as a GLS_ value, kept apart from glMatrixModeSet, which is the GL's. readBack
// and glsSendFixedState move the GL's mode and then set it back to this one.
int matrixMode = GLS_MODELVIEW;
// UNKNOWN makes syncGLMatrixMode send the next mode whatever it is.
GLenum glMatrixModeSet = UNKNOWN;

// Attribute brackets.
enum { BRACKET_DEPTH = 16 };
// Brackets past BRACKET_DEPTH are counted in bracketDepth but not saved, so their pops restore
// nothing and pushes and pops stay paired.
State saved[BRACKET_DEPTH];
int bracketDepth = 0;

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Element-wise ==, so 0 and -0 count as equal; upload adds a byte comparison where that difference
// matters.
bool same(const float* a, const float* b, int n) {
    for (int i = 0; i < n; i++)
        if (!(a[i] == b[i])) return false; // NaN, the unknown, never matches
    return true;
}

// NaN marks a held value unknown: same() never matches it, so the next set is sent.
void fillNaN(float* v, int n) {
    for (int i = 0; i < n; i++)
        v[i] = NAN;
}

// Sizes stay; only the parameters become unknown, so the next glsTexParameter of each name is sent
// once.
void forgetTextureParams() {
    for (TextureRecord& r : textureRecords)
        r.params = paramsUnknown;
}

// Whether a GL_CLAMP asked for goes to the GL as GL_CLAMP_TO_EDGE now: the fixed backend
// always gets the real one where it exists.
bool clampSentAsEdge() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    // On a desktop GL the border is emulated only while the shader backend draws. Once
    // glsSendFixedState has handed the state to the fixed backend, GL_CLAMP goes to the GL as
    // itself.
    return clampEmulation && !glsSendsFixedState;
#endif
}

// Past STACK_DEPTH every deeper level shares the last slot. A push at depth 31 copies nothing, and
// all later levels modify m[31].
float* top(Stack& s) {
    return s.m[s.depth < STACK_DEPTH ? s.depth : STACK_DEPTH - 1];
}

// Capabilities only the fixed pipeline has: the shader backend keeps them in the record and
// applies them itself, so they never reach a programmable GL.
bool fixedOnlyCap(GLenum cap) {
    switch (cap) {
    case GL_LIGHTING:
    case GL_FOG:
    case GL_NORMALIZE:
    case GL_AUTO_NORMAL:
    case GL_ALPHA_TEST:
    case GL_COLOR_MATERIAL:
    case GL_LINE_STIPPLE:
    case GL_CLIP_PLANE0:
    case GL_CLIP_PLANE1:
    case GL_CLIP_PLANE2:
    case GL_CLIP_PLANE3:
    case GL_CLIP_PLANE4:
    case GL_CLIP_PLANE5:
#ifdef __EMSCRIPTEN__
    // WebGL has none of these either; nothing the picture needs.
    case GL_LINE_SMOOTH:
    case GL_POLYGON_SMOOTH:
    case GL_POINT_SMOOTH:
    case GL_LOGIC_OP:
    case GL_MULTISAMPLE_ARB:
#endif
        return true;
    default:
        // The per-unit caps (texturing and coordinate generation) are fixed-only as well. Any
        // other cap, such as blending or the depth test, reaches the GL.
        return indexOf(unitCaps, UNIT_CAPS, cap) >= 0;
    }
}

// Bumped at every change of what a generated program depends on (not the matrices).
uint32_t fixedSerial = 1;

} // namespace

// true: the fixed backend draws, and the GL gets each fixed-only setting as it is made. false:
// those settings stay in the record for the shader backend. glsSendFixedState sets it back to
// true.
bool glsSendsFixedState = true;

static bool sendFixed() {
    return glsSendsFixedState;
}

static int8_t enabled(GLenum cap) {
    return glIsEnabled(cap) ? 1 : 0;
}

// Returns 0 if the query writes nothing.
static GLint getInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Everything is read back from the GL, so that what is known is what the GL holds.
static void readBack();
static GLuint framebufferBound = 0;

// The serial is bumped first, since whatever changed outside may have touched what the programs
// depend on.
void glsForget() {
    fixedSerial++;
    if (sendFixed()) {
        readBack();
        return;
    }
    // The fixed pipeline's part lives only in the record here: the GL's copy is stale.
    State kept = state;
    // Only each stack's top is kept: readBack writes nothing below the top, so the pushed levels
    // need no copy.
    float keptMatrices[STACKS][16];
    for (int i = 0; i < STACKS; i++)
        memcpy(keptMatrices[i], top(stacks[i]), sizeof keptMatrices[i]);
    // readBack refreshes everything from the GL; the fixed-only part is then put back from kept.
    readBack();
    for (int i = 0; i < GLOBAL_CAPS; i++)
        if (fixedOnlyCap(globalCaps[i])) state.caps[i] = kept.caps[i];
    // Unit state comes back whole except the binding, which the GL does hold.
    for (int unit = 0; unit < GLS_UNITS; unit++) {
        GLuint bound = state.units[unit].bound;
        state.units[unit] = kept.units[unit];
        state.units[unit].bound = bound;
    }
    state.alphaFunc = kept.alphaFunc;
    state.alphaRef = kept.alphaRef;
    state.fogMode = kept.fogMode;
    state.fogDensity = kept.fogDensity;
    state.fogStart = kept.fogStart;
    state.fogEnd = kept.fogEnd;
    memcpy(state.fogColor, kept.fogColor, sizeof state.fogColor);
    memcpy(state.color, kept.color, sizeof state.color);
    // The GL's copies (.gl) keep what readBack read, so they no longer match the tops put back
    // here.
    for (int i = 0; i < STACKS; i++)
        memcpy(top(stacks[i]), keptMatrices[i], sizeof keptMatrices[i]);
}

// Switches the GL's active unit and matrix mode while reading, then restores both: the unit as the
// GL had it, the mode as the engine has it. Texture parameters, material and unpack settings are
// marked unknown rather than read.
static void readBack() {
    State& s = state;
    // The framebuffer binding is read only where the entry point exists; otherwise it keeps its
    // recorded value.
    if (glBindFramebufferEXT) framebufferBound = (GLuint)getInt(GL_FRAMEBUFFER_BINDING_EXT);
    for (int i = 0; i < GLOBAL_CAPS; i++)
        s.caps[i] = enabled(globalCaps[i]);
    GLint active = getInt(GL_ACTIVE_TEXTURE_ARB);
    for (int unit = 0; unit < GLS_UNITS; unit++) {
        UnitState& u = s.units[unit];
        // The env, gen, coordinate and texture-matrix queries all apply to the active unit, so
        // each unit is made active in turn.
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        for (int i = 0; i < UNIT_CAPS; i++)
            u.caps[i] = enabled(unitCaps[i]);
        u.bound = (GLuint)getInt(GL_TEXTURE_BINDING_2D);
        for (int i = 0; i < ENV_NAMES; i++)
            glGetTexEnviv(GL_TEXTURE_ENV, envNames[i], &u.env[i]);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, u.envColor);
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &u.genMode[0]);
        glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &u.genMode[1]);
        glGetTexGenfv(GL_S, GL_OBJECT_PLANE, u.plane[0]);
        glGetTexGenfv(GL_T, GL_OBJECT_PLANE, u.plane[1]);
        float c[4] = {0, 0, 0, 1};
        // If the query writes nothing, s and t read as 0.
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, c);
        u.texCoord[0] = glTexCoordHeld[unit][0] = c[0];
        u.texCoord[1] = glTexCoordHeld[unit][1] = c[1];
        glMatrixMode(GL_TEXTURE);
        // Each texture stack's top and the GL's copy start equal, so an upload of an unchanged
        // matrix is skipped.
        glGetFloatv(GL_TEXTURE_MATRIX, top(stacks[2 + unit]));
        memcpy(stacks[2 + unit].gl, top(stacks[2 + unit]), 16 * sizeof(float));
    }
    glActiveTextureARB(active);
    // activeUnit is taken from the GL's enum: GL_TEXTURE1_ARB gives 1.
    s.activeUnit = (int)(active - GL_TEXTURE0_ARB);
    s.blendSource = (GLenum)getInt(GL_BLEND_SRC);
    s.blendDestination = (GLenum)getInt(GL_BLEND_DST);
    s.alphaFunc = (GLenum)getInt(GL_ALPHA_TEST_FUNC);
    glGetFloatv(GL_ALPHA_TEST_REF, &s.alphaRef);
    s.depthFunc = (GLenum)getInt(GL_DEPTH_FUNC);
    s.depthMask = getInt(GL_DEPTH_WRITEMASK) ? 1 : 0;
    GLint mask[4];
    glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    // A mixed mask is none of the two the engine sets.
    s.colorMask = mask[0] && mask[1] && mask[2] && mask[3]       ? 1
                  : !mask[0] && !mask[1] && !mask[2] && !mask[3] ? 0
                                                                 : UNKNOWN_SWITCH;
    s.cullFace = (GLenum)getInt(GL_CULL_FACE_MODE);
    s.frontFace = (GLenum)getInt(GL_FRONT_FACE);
    s.shadeModel = (GLenum)getInt(GL_SHADE_MODEL);
    s.stencilFunc = (GLenum)getInt(GL_STENCIL_FUNC);
    s.stencilRef = getInt(GL_STENCIL_REF);
    GLdouble valueMask = 0;
    // Read as a double, which holds any 32-bit mask exactly (0xFFFFFFFF is 4294967295, beyond a
    // GLint), before the cast to GLuint.
    glGetDoublev(GL_STENCIL_VALUE_MASK, &valueMask);
    s.stencilMask = (GLuint)valueMask;
    s.stencilOp[0] = (GLenum)getInt(GL_STENCIL_FAIL);
    s.stencilOp[1] = (GLenum)getInt(GL_STENCIL_PASS_DEPTH_FAIL);
    s.stencilOp[2] = (GLenum)getInt(GL_STENCIL_PASS_DEPTH_PASS);
    s.perspectiveHint = (GLenum)getInt(GL_PERSPECTIVE_CORRECTION_HINT);
    s.fogHint = (GLenum)getInt(GL_FOG_HINT);
    s.fogMode = getInt(GL_FOG_MODE);
    glGetFloatv(GL_FOG_DENSITY, &s.fogDensity);
    glGetFloatv(GL_FOG_START, &s.fogStart);
    glGetFloatv(GL_FOG_END, &s.fogEnd);
    glGetFloatv(GL_FOG_COLOR, s.fogColor);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &s.clearDepth);
    glGetFloatv(GL_CURRENT_COLOR, s.color);
    memcpy(glColorHeld, s.color, sizeof glColorHeld);
    // Neither is read back here, so both are unknown and the next glsMaterialDefaults or
    // glsUnpackTightly sends.
    s.materialSet = UNKNOWN_SWITCH;
    s.unpackTight = UNKNOWN_SWITCH;
    forgetTextureParams();
    // Modelview is selected for its own query; the projection matrix is read without changing the
    // mode.
    glMatrixMode(GL_MODELVIEW);
    glGetFloatv(GL_MODELVIEW_MATRIX, top(stacks[GLS_MODELVIEW]));
    memcpy(stacks[GLS_MODELVIEW].gl, top(stacks[GLS_MODELVIEW]), 16 * sizeof(float));
    glGetFloatv(GL_PROJECTION_MATRIX, top(stacks[GLS_PROJECTION]));
    memcpy(stacks[GLS_PROJECTION].gl, top(stacks[GLS_PROJECTION]), 16 * sizeof(float));
    // The engine's own matrix mode stays; the GL is told it again at the next change.
    glMatrixModeSet = GL_MODELVIEW;
    // Maps GLS_MODELVIEW, GLS_PROJECTION and GLS_TEXTURE to the GL's modes by index.
    static const GLenum modes[3] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    glMatrixMode(modes[matrixMode]);
    glMatrixModeSet = modes[matrixMode];
}

// Assumes the GL holds a new context's initial values and sends nothing but two queries. A GL in
// any other state has to be read with glsForget instead.
void glsReset() {
    fixedSerial++;
    framebufferBound = 0;
    State& s = state;
    // The memset zeroes the fields not set below, such as the clear colour, the fog colour and the
    // clear stencil-free parts of the record.
    memset(&s, 0, sizeof s);
    for (int i = 0; i < GLOBAL_CAPS; i++)
        s.caps[i] = globalCapInitial(globalCaps[i]) ? 1 : 0;
    for (UnitState& u : s.units) {
        memset(u.caps, 0, sizeof u.caps);
        u.bound = 0;
        memcpy(u.env, envInitial, sizeof u.env);
        memset(u.envColor, 0, sizeof u.envColor);
        u.genMode[0] = u.genMode[1] = GL_EYE_LINEAR;
        const float planeS[4] = {1, 0, 0, 0}, planeT[4] = {0, 1, 0, 0};
        memcpy(u.plane[0], planeS, sizeof planeS);
        memcpy(u.plane[1], planeT, sizeof planeT);
        u.texCoord[0] = u.texCoord[1] = 0.0f;
    }
    s.activeUnit = 0;
    s.blendSource = GL_ONE;
    s.blendDestination = GL_ZERO;
    s.alphaFunc = GL_ALWAYS;
    s.alphaRef = 0.0f;
    s.depthFunc = GL_LESS;
    s.depthMask = 1;
    s.colorMask = 1;
    s.cullFace = GL_BACK;
    s.frontFace = GL_CCW;
    s.shadeModel = GL_SMOOTH;
    s.stencilFunc = GL_ALWAYS;
    s.stencilRef = 0;
    // All 32 bits set, as in the GL's initial value mask.
    s.stencilMask = 0xFFFFFFFFu;
    s.stencilOp[0] = s.stencilOp[1] = s.stencilOp[2] = GL_KEEP;
    s.perspectiveHint = s.fogHint = GL_DONT_CARE;
    s.fogMode = GL_EXP;
    s.fogDensity = 1.0f;
    s.fogStart = 0.0f;
    s.fogEnd = 1.0f;
    // The two rectangles start at the window's size, which only the GL knows.
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    s.clearDepth = 1.0;
    // The GL's initial current colour is white, so the held copy starts equal and a first glsColor
    // of white sends nothing.
    for (int i = 0; i < 4; i++)
        s.color[i] = glColorHeld[i] = 1.0f;
    memset(glTexCoordHeld, 0, sizeof glTexCoordHeld);
    s.materialSet = 0;
    s.unpackTight = 0;
    forgetTextureParams();
    // Each stack returns to one identity level, with the GL's copy equal to it.
    for (Stack& st : stacks) {
        memcpy(st.m[0], identity, sizeof identity);
        memcpy(st.gl, identity, sizeof identity);
        st.depth = 0;
    }
    matrixMode = GLS_MODELVIEW;
    glMatrixModeSet = GL_MODELVIEW;
    // Open brackets are dropped; their pops find bracketDepth at 0 and return.
    bracketDepth = 0;
}

// Capabilities ------------------------------------------------------------------------

void glsSetEnabled(GLenum cap, bool on) {
    // slot stays null for a cap that no list holds, or for a per-unit cap while the active unit is
    // unknown. Such a cap is sent each time and never recorded.
    int8_t* slot = nullptr;
    int i = indexOf(globalCaps, GLOBAL_CAPS, cap);
    if (i >= 0) {
        slot = &state.caps[i];
    } else {
        int k = indexOf(unitCaps, UNIT_CAPS, cap);
        if (k >= 0 && state.activeUnit >= 0) slot = &state.units[state.activeUnit].caps[k];
    }
    // Already as asked: no call and no serial bump.
    if (slot && *slot == (on ? 1 : 0)) return;
    // A fixed-only cap bumps the serial whether or not it reaches the GL; while the shader backend
    // draws, only the record changes.
    if (fixedOnlyCap(cap)) {
        fixedSerial++;
        if (!sendFixed()) {
            if (slot) *slot = on ? 1 : 0;
            return;
        }
    }
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
    if (slot) *slot = on ? 1 : 0;
}

// Texture units -----------------------------------------------------------------------

void glsActiveTexture(int unit) {
    // Out-of-range units are ignored; the call is skipped only when the unit is known to be active
    // already.
    if (unit < 0 || unit >= GLS_UNITS || unit == state.activeUnit) return;
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    state.activeUnit = unit;
}

int glsActiveUnit() {
    // An unknown active unit reads as 0, which is also the texture stack that currentStack then
    // picks.
    return state.activeUnit < 0 ? 0 : state.activeUnit;
}

void glsBindTexture(GLuint name) {
    // With the active unit unknown, the bind is always sent and recorded nowhere.
    if (state.activeUnit >= 0) {
        GLuint& bound = state.units[state.activeUnit].bound;
        if (bound == name) return;
        bound = name;
    }
    glBindTexture(GL_TEXTURE_2D, name);
}

GLuint glsBoundTexture(int unit) {
    return unit >= 0 && unit < GLS_UNITS ? state.units[unit].bound : UNKNOWN;
}

void glsTexParameter(GLenum pname, GLint value) {
    // Parameters belong to the texture bound on the active unit, so this is that name's record.
    GLuint name = state.activeUnit >= 0 ? state.units[state.activeUnit].bound : UNKNOWN;
    TextureRecord* record = textureRecord(name);
    TextureParams* p = record ? &record->params : nullptr;
    bool wrap = pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T;
    // For example, a wrap of GL_CLAMP under emulation is sent as GL_CLAMP_TO_EDGE while wrapS or
    // wrapT still says GL_CLAMP. glsClampBorderAxes reads that to have the program draw the
    // border.
    GLint sent = wrap && value == GL_CLAMP && clampSentAsEdge() ? GL_CLAMP_TO_EDGE : value;
    if (p) {
        GLint* slot = pname == GL_TEXTURE_MIN_FILTER   ? &p->minFilter
                      : pname == GL_TEXTURE_MAG_FILTER ? &p->magFilter
                      : pname == GL_TEXTURE_WRAP_S     ? &p->wrapS
                      : pname == GL_TEXTURE_WRAP_T     ? &p->wrapT
                                                       : nullptr;
        // For the filters, held and slot are the same field, and sent equals value there.
        GLint* held = pname == GL_TEXTURE_WRAP_S   ? &p->glWrapS
                      : pname == GL_TEXTURE_WRAP_T ? &p->glWrapT
                                                   : slot;
        // Skipped only when both the asked value and the sent value match. A change of
        // clampSentAsEdge therefore resends a wrap even when the asked value is the same.
        if (slot && *slot == value && *held == sent) return;
        if (slot) {
            *slot = value;
            *held = sent;
        }
    }
    // Any pname outside the four, and any untracked name, is sent every time.
    glTexParameteri(GL_TEXTURE_2D, pname, sent);
}

// For a name deleted and made again: its parameters and size start unknown. Any unit bound to it
// becomes UNKNOWN, so the next glsBindTexture of that name is sent.
void glsTextureNameRenewed(GLuint name) {
    if (TextureRecord* r = textureRecord(name)) *r = {paramsUnknown, 0, 0};
    for (UnitState& u : state.units)
        if (u.bound == name) u.bound = UNKNOWN;
}

void glsTextureLevelSize(int level, int width, int height) {
    GLuint name = state.activeUnit >= 0 ? state.units[state.activeUnit].bound : UNKNOWN;
    // Only level 0 is kept; uploads to other mipmap levels change nothing.
    TextureRecord* r = level == 0 ? textureRecord(name) : nullptr;
    if (r) {
        r->width = width;
        r->height = height;
    }
}

bool glsTextureSize(GLuint name, int* width, int* height) {
    const TextureRecord* r = knownTextureRecord(name);
    // A 0 x 0 size means unknown: the result is false and the outputs are left untouched.
    if (!r || r->width <= 0) return false;
    *width = r->width;
    *height = r->height;
    return true;
}

void glsSetClampEmulation(bool on) {
#ifndef __EMSCRIPTEN__ // there it is always on
    if (on == clampEmulation) return;
    // Turning emulation on or off changes how GL_CLAMP is sent, so every wrap has to be sent again
    // under the new setting.
    clampEmulation = on;
    // Every texture's wrap is sent again at its next bind, as the new setting wants it.
    forgetTextureParams();
#else
    (void)on;
#endif
}

bool glsClampEmulation() {
    return clampEmulation;
}

unsigned glsClampBorderAxes(GLuint name) {
    // Only while emulation is in effect: when the real GL_CLAMP is sent, the GL draws the border
    // itself and there are no axes.
    const TextureRecord* r = clampSentAsEdge() ? knownTextureRecord(name) : nullptr;
    if (!r) return 0;
    const TextureParams& p = r->params;
    // Nearest filtering never reaches past the edge texel: GL_CLAMP shows no border there.
    if (p.magFilter != GL_LINEAR || r->width <= 0) return 0;
    // Example: wrapS GL_CLAMP, wrapT GL_REPEAT, linear magnification and a known size give
    // GLS_CLAMP_S alone.
    return (p.wrapS == GL_CLAMP ? GLS_CLAMP_S : 0u) | (p.wrapT == GL_CLAMP ? GLS_CLAMP_T : 0u);
}

void glsTexEnv(GLenum pname, GLint value) {
    int i = indexOf(envNames, ENV_NAMES, pname);
    // An unknown pname or an unknown active unit leaves slot null: the setting is always sent and
    // recorded nowhere.
    GLint* slot = i >= 0 && state.activeUnit >= 0 ? &state.units[state.activeUnit].env[i] : nullptr;
    if (slot && *slot == value) return;
    // Bumped even when only the record changes, since every env setting feeds the generated
    // programs.
    fixedSerial++;
    if (sendFixed() || !slot) glTexEnvi(GL_TEXTURE_ENV, pname, value);
    if (slot) *slot = value;
}

void glsTexEnvColor(const float colour[4]) {
    // With the active unit unknown, the colour is always sent and not recorded.
    float* slot = state.activeUnit >= 0 ? state.units[state.activeUnit].envColor : nullptr;
    if (slot && same(slot, colour, 4)) return;
    fixedSerial++;
    if (sendFixed() || !slot) glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    if (slot) memcpy(slot, colour, 4 * sizeof(float));
}

void glsTexGenMode(GLenum coord, GLint mode) {
    // Only s and t are recorded; r and q always go to the GL.
    int c = coord == GL_S ? 0 : coord == GL_T ? 1 : -1;
    GLint* slot =
        c >= 0 && state.activeUnit >= 0 ? &state.units[state.activeUnit].genMode[c] : nullptr;
    if (slot && *slot == mode) return;
    fixedSerial++;
    if (sendFixed() || !slot) glTexGeni(coord, GL_TEXTURE_GEN_MODE, mode);
    if (slot) *slot = mode;
}

void glsObjectPlane(GLenum coord, const float plane[4]) {
    // As in glsTexGenMode: planes for coordinates other than s and t always go to the GL.
    int c = coord == GL_S ? 0 : coord == GL_T ? 1 : -1;
    float* slot =
        c >= 0 && state.activeUnit >= 0 ? state.units[state.activeUnit].plane[c] : nullptr;
    if (slot && same(slot, plane, 4)) return;
    fixedSerial++;
    if (sendFixed() || !slot) glTexGenfv(coord, GL_OBJECT_PLANE, plane);
    if (slot) memcpy(slot, plane, 4 * sizeof(float));
}

// Fragment and rasteriser state ---------------------------------------------------------

void glsBlendFunc(GLenum source, GLenum destination) {
    // Blending exists on every GL, so it is sent whichever backend draws and bumps no serial.
    if (state.blendSource == source && state.blendDestination == destination) return;
    glBlendFunc(source, destination);
    state.blendSource = source;
    state.blendDestination = destination;
}

void glsAlphaFunc(GLenum func, float ref) {
    // Float comparison: a NaN reference never matches, so it is always sent and recorded again.
    if (state.alphaFunc == func && state.alphaRef == ref) return;
    fixedSerial++;
    // With the shader backend drawing, the GL's own alpha test is left as it was, and only the
    // record takes the new test.
    if (sendFixed()) glAlphaFunc(func, ref);
    state.alphaFunc = func;
    state.alphaRef = ref;
}

void glsDepthFunc(GLenum func) {
    if (state.depthFunc == func) return;
    glDepthFunc(func);
    state.depthFunc = func;
}

void glsDepthMask(bool on) {
    if (state.depthMask == (on ? 1 : 0)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    state.depthMask = on ? 1 : 0;
}

void glsCullFace(GLenum face) {
    if (state.cullFace == face) return;
    glCullFace(face);
    state.cullFace = face;
}

void glsFrontFace(GLenum face) {
    if (state.frontFace == face) return;
    glFrontFace(face);
    state.frontFace = face;
}

void glsShadeModel(GLenum model) {
    if (state.shadeModel == model) return;
    glShadeModel(model);
    state.shadeModel = model;
}

void glsStencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (state.stencilFunc == func && state.stencilRef == ref && state.stencilMask == mask) return;
    glStencilFunc(func, ref, mask);
    state.stencilFunc = func;
    state.stencilRef = ref;
    state.stencilMask = mask;
}

void glsStencilOp(GLenum fail, GLenum depthFail, GLenum depthPass) {
    if (state.stencilOp[0] == fail && state.stencilOp[1] == depthFail &&
        state.stencilOp[2] == depthPass)
        return;
    glStencilOp(fail, depthFail, depthPass);
    state.stencilOp[0] = fail;
    state.stencilOp[1] = depthFail;
    state.stencilOp[2] = depthPass;
}

// One switch for all four channels. A mixed mask read back as -1 never matches, so the next call
// sends.
void glsColorMask(bool on) {
    if (state.colorMask == (on ? 1 : 0)) return;
    GLboolean b = on ? GL_TRUE : GL_FALSE;
    glColorMask(b, b, b, b);
    state.colorMask = on ? 1 : 0;
}

void glsHint(GLenum target, GLenum mode) {
    GLenum* slot = target == GL_PERSPECTIVE_CORRECTION_HINT ? &state.perspectiveHint
                   : target == GL_FOG_HINT                  ? &state.fogHint
                                                            : nullptr;
    if (slot && *slot == mode) return;
#ifdef __EMSCRIPTEN__
    // WebGL's one hint is the mipmap one.
    if (target != GL_GENERATE_MIPMAP_HINT) {
        // On WebGL the record still follows the asked value, so a later pop sees it.
        if (slot) *slot = mode;
        return;
    }
#endif
    // The perspective hint, and any other target, goes to the GL whichever backend draws; only the
    // fog hint waits for the fixed backend.
    if (sendFixed() || target != GL_FOG_HINT) glHint(target, mode);
    if (slot) *slot = mode;
}

void glsFogMode(GLint mode) {
    if (state.fogMode == mode) return;
    fixedSerial++;
    if (sendFixed()) glFogi(GL_FOG_MODE, mode);
    state.fogMode = mode;
}

void glsFogDensity(float density) {
    if (state.fogDensity == density) return;
    fixedSerial++;
    if (sendFixed()) glFogf(GL_FOG_DENSITY, density);
    state.fogDensity = density;
}

void glsFogRange(float start, float end) {
    // Start and end are checked separately, using !(==) so that a NaN in the record is always
    // replaced. Each change bumps the serial on its own.
    if (!(state.fogStart == start)) {
        fixedSerial++;
        if (sendFixed()) glFogf(GL_FOG_START, start);
        state.fogStart = start;
    }
    if (!(state.fogEnd == end)) {
        fixedSerial++;
        if (sendFixed()) glFogf(GL_FOG_END, end);
        state.fogEnd = end;
    }
}

void glsFogColor(const float colour[4]) {
    if (same(state.fogColor, colour, 4)) return;
    fixedSerial++;
    if (sendFixed()) glFogfv(GL_FOG_COLOR, colour);
    memcpy(state.fogColor, colour, 4 * sizeof(float));
}

void glsViewportOf(int viewport[4]) {
    memcpy(viewport, state.viewport, sizeof state.viewport);
}

void glsBindFramebuffer(GLuint name) {
    // Compares with the last binding this file made or read back; a bind made elsewhere is not
    // seen until readBack.
    if (name == framebufferBound) return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    framebufferBound = name;
}

GLuint glsBoundFramebuffer() {
    return framebufferBound;
}

void glsViewport(int x, int y, int width, int height) {
    int* v = state.viewport;
    if (v[0] == x && v[1] == y && v[2] == width && v[3] == height) return;
    glViewport(x, y, width, height);
    v[0] = x, v[1] = y, v[2] = width, v[3] = height;
}

void glsScissor(int x, int y, int width, int height) {
    int* v = state.scissor;
    if (v[0] == x && v[1] == y && v[2] == width && v[3] == height) return;
    glScissor(x, y, width, height);
    v[0] = x, v[1] = y, v[2] = width, v[3] = height;
}

void glsClearColor(float r, float g, float b, float a) {
    const float c[4] = {r, g, b, a};
    // A NaN in the recorded clear colour never matches, so the next call sends.
    if (same(state.clearColor, c, 4)) return;
    glClearColor(r, g, b, a);
    memcpy(state.clearColor, c, sizeof c);
}

void glsClearDepth(double depth) {
    if (state.clearDepth == depth) return;
    glClearDepth(depth);
    state.clearDepth = depth;
}

void glsMaterialDefaults() {
    if (state.materialSet == 1) return;
    // On the shader backend materialSet stays as it is, so the material goes out once the fixed
    // backend draws.
    if (!sendFixed()) return; // lighting is never on: the material is the fixed pipeline's
    static const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Sent once, then skipped until readBack or glsSendFixedState clears materialSet.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    state.materialSet = 1;
}

void glsUnpackTightly() {
    if (state.unpackTight == 1) return;
    // The four unpack settings are sent once; readBack marks them unknown so they go out again
    // after it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    state.unpackTight = 1;
}

// Current values --------------------------------------------------------------------------

void glsColor(const float colour[4]) {
    // The record always takes the colour, for the programs to read. The GL gets it only while the
    // fixed backend draws and its held copy differs.
    memcpy(state.color, colour, 4 * sizeof(float));
    if (!sendFixed() || same(glColorHeld, colour, 4)) return;
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    memcpy(glColorHeld, colour, 4 * sizeof(float));
}

void glsTexCoord(int unit, float s, float t) {
    if (unit < 0 || unit >= GLS_UNITS) return;
    // As with the colour: the record always takes the coordinate, and the GL only while the fixed
    // backend draws.
    state.units[unit].texCoord[0] = s;
    state.units[unit].texCoord[1] = t;
    float* c = glTexCoordHeld[unit];
    if (!sendFixed() || (c[0] == s && c[1] == t)) return;
    glMultiTexCoord2fARB(GL_TEXTURE0_ARB + unit, s, t);
    c[0] = s;
    c[1] = t;
}

void glsForgetCurrentValues() {
    // After this, the next glsColor or glsTexCoord reaches the GL whatever its value, while the
    // record keeps the engine's values.
    fillNaN(glColorHeld, 4);
    for (float* c : glTexCoordHeld)
        fillNaN(c, 2);
}

const float* glsCurrentColor() {
    return state.color;
}

const float* glsCurrentTexCoord(int unit) {
    // An out-of-range unit reads unit 0's coordinate.
    return state.units[unit < 0 || unit >= GLS_UNITS ? 0 : unit].texCoord;
}

// Matrices ------------------------------------------------------------------------------
// The arithmetic follows the GL's own, operation for operation in single precision, so
// the matrices the GL receives are the ones its own stack would have built.

static Stack& currentStack() {
    // Texture mode uses the active unit's stack: unit 1 gives stacks[3].
    int i = matrixMode == GLS_TEXTURE ? 2 + glsActiveUnit() : matrixMode;
    return stacks[i];
}

static void syncGLMatrixMode() {
    static const GLenum modes[3] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    // While the shader backend draws, the GL's mode is left alone, and glMatrixModeSet keeps what
    // the GL has.
    if (!sendFixed()) return;
    if (glMatrixModeSet == modes[matrixMode]) return;
    glMatrixMode(modes[matrixMode]);
    glMatrixModeSet = modes[matrixMode];
}

// Loads the current stack's top into the GL unless it holds it already.
static void upload() {
    Stack& s = currentStack();
    const float* m = top(s);
    // same() alone would take -0 for 0, and memcmp alone would match a NaN with itself; the load
    // is skipped only when both agree.
    if (same(s.gl, m, 16) && memcmp(s.gl, m, sizeof s.gl) == 0) return;
    // The record's top already holds the matrix; the GL's copy waits for glsSendFixedState.
    if (!sendFixed()) return;
    syncGLMatrixMode();
    glLoadMatrixf(m);
    memcpy(s.gl, m, sizeof s.gl);
}

void glsMatrixMode(int mode) {
    // Modes outside GLS_MODELVIEW..GLS_TEXTURE are ignored, which keeps modes[matrixMode] in
    // range.
    if (mode < GLS_MODELVIEW || mode > GLS_TEXTURE) return;
    matrixMode = mode;
    syncGLMatrixMode();
}

int glsCurrentMatrixMode() {
    return matrixMode;
}

const float* glsTopMatrix(int mode) {
    int i = mode == GLS_TEXTURE ? 2 + glsActiveUnit() : mode;
    // An index out of range falls back to the modelview stack.
    return top(stacks[i < 0 || i >= STACKS ? 0 : i]);
}

void glsLoadIdentity() {
    memcpy(top(currentStack()), identity, sizeof identity);
    upload();
}

void glsLoadMatrix(const float m[16]) {
    memcpy(top(currentStack()), m, 16 * sizeof(float));
    upload();
}

// product = a x b, column-major, summed in the order the GL sums.
static void multiply(float* product, const float* a, const float* b) {
    // Built in a temporary because multiplyTop passes the top as both product and a.
    float p[16];
    for (int i = 0; i < 4; i++) {
        // Row i of a. Element (i, j) is row i of a times column j of b, summed left to right.
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        for (int j = 0; j < 4; j++)
            p[4 * j + i] =
                ai0 * b[4 * j] + ai1 * b[4 * j + 1] + ai2 * b[4 * j + 2] + ai3 * b[4 * j + 3];
    }
    memcpy(product, p, sizeof p);
}

static void multiplyTop(const float* m) {
    // Multiplies on the right, as glMultMatrix does, so the new transform applies to vertices
    // before the old one.
    float* t = top(currentStack());
    multiply(t, t, m);
}

void glsMultMatrix(const float m[16]) {
    multiplyTop(m);
    upload();
}

void glsPushMatrix() {
    Stack& s = currentStack();
    // The GL gets no push: a push leaves the top it holds unchanged, so nothing is sent.
    if (s.depth + 1 < STACK_DEPTH) memcpy(s.m[s.depth + 1], s.m[s.depth], 16 * sizeof(float));
    // Beyond the depth the pushes are counted but keep no copy, so pops stay paired.
    s.depth++;
}

void glsPopMatrix() {
    Stack& s = currentStack();
    // A pop at depth 0 is ignored. Otherwise the level below becomes the top and is loaded unless
    // the GL holds it already.
    if (s.depth == 0) return;
    s.depth--;
    upload();
}

void glsRotate(float angle, float x, float y, float z) {
    // Degrees become radians in double; sin and cos are then taken in float.
    float s = sinf((float)(angle * M_PI / 180.0));
    float c = cosf((float)(angle * M_PI / 180.0));
    float m[16];
    memcpy(m, identity, sizeof m);
#define M(row, col) m[(col)*4 + (row)]
    // A rotation about a single axis is built directly, with exact zeros outside its plane. Only
    // the axis sign matters, not its length. Example: 90 degrees about +z sets M(1, 0) = 1 and
    // M(0, 1) = -1, so x turns to y.
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        M(0, 0) = c;
        M(1, 1) = c;
        M(0, 1) = z < 0.0f ? s : -s;
        M(1, 0) = z < 0.0f ? -s : s;
    } else if (x == 0.0f && z == 0.0f && y != 0.0f) {
        M(0, 0) = c;
        M(2, 2) = c;
        M(0, 2) = y < 0.0f ? -s : s;
        M(2, 0) = y < 0.0f ? s : -s;
    } else if (y == 0.0f && z == 0.0f && x != 0.0f) {
        M(1, 1) = c;
        M(2, 2) = c;
        M(1, 2) = x < 0.0f ? s : -s;
        M(2, 1) = x < 0.0f ? -s : s;
    } else {
        // Any other axis is normalised first; for example, (1, 1, 0) becomes about (0.707, 0.707,
        // 0).
        float mag = sqrtf(x * x + y * y + z * z);
        if (mag <= 1.0e-4f) return; // no axis: no rotation
        x /= mag;
        y /= mag;
        z /= mag;
        float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
        float xs = x * s, ys = y * s, zs = z * s, oneC = 1.0f - c;
        M(0, 0) = (oneC * xx) + c;
        M(0, 1) = (oneC * xy) - zs;
        M(0, 2) = (oneC * zx) + ys;
        M(1, 0) = (oneC * xy) + zs;
        M(1, 1) = (oneC * yy) + c;
        M(1, 2) = (oneC * yz) - xs;
        M(2, 0) = (oneC * zx) - ys;
        M(2, 1) = (oneC * yz) + xs;
        M(2, 2) = (oneC * zz) + c;
    }
#undef M
    multiplyTop(m);
    upload();
}

void glsScale(float x, float y, float z) {
    float* m = top(currentStack());
    // Scales columns 0..2, which is the same as multiplying by diag(x, y, z, 1) on the right,
    // without a full product.
    for (int i = 0; i < 4; i++) {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
    upload();
}

void glsTranslate(float x, float y, float z) {
    float* m = top(currentStack());
    for (int i = 0; i < 4; i++)
        m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
    upload();
}

void glsOrtho(double left, double right, double bottom, double top_, double zNear, double zFar) {
    float l = (float)left, r = (float)right, b = (float)bottom, t = (float)top_;
    float n = (float)zNear, f = (float)zFar;
    if (l == r || b == t || n == f) return; // the GL refuses these
    float m[16] = {0};
    // Example: left 0 and right 640 give m[0] = 2 / 640 = 0.003125 and m[12] = -640 / 640 = -1, so
    // x = 0 maps to -1 and x = 640 to 1.
    m[0] = 2.0f / (r - l);
    m[12] = -(r + l) / (r - l);
    m[5] = 2.0f / (t - b);
    m[13] = -(t + b) / (t - b);
    m[10] = -2.0f / (f - n);
    m[14] = -(f + n) / (f - n);
    m[15] = 1.0f;
    multiplyTop(m);
    upload();
}

void glsPerspective(double fovy, double aspect, double zNear, double zFar) {
    // Half the field of view, in radians and in double. A zero sine (fovy 0 or 360), equal planes
    // or a zero aspect leave the matrix unchanged.
    double radians = fovy / 2 * 3.14159265358979323846 / 180;
    double deltaZ = zFar - zNear;
    double sine = sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0) return;
    // Example: fovy 90 gives a cotangent of 1; with aspect 2, near 1 and far 3, m[0] = 0.5, m[10]
    // = -4 / 2 = -2 and m[14] = -2 * 1 * 3 / 2 = -3.
    double cotangent = cos(radians) / sine;
    float m[16] = {0};
    m[0] = (float)(cotangent / aspect);
    m[5] = (float)cotangent;
    m[10] = (float)(-(zFar + zNear) / deltaZ);
    m[11] = -1.0f;
    m[14] = (float)(-2 * zNear * zFar / deltaZ);
    multiplyTop(m);
    upload();
}

static void normalize3(float v[3]) {
    float r = (float)sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left unchanged rather than divided by zero.
    if (r == 0.0f) return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}

static void cross3(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void glsLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
               double centerZ, double upX, double upY, double upZ) {
    float forward[3] = {(float)(centerX - eyeX), (float)(centerY - eyeY), (float)(centerZ - eyeZ)};
    float up[3] = {(float)upX, (float)upY, (float)upZ};
    float side[3];
    // side = forward x up, then up is rebuilt as side x forward so that all three are at right
    // angles. Example: eye at the origin, centre (0, 0, -1) and up (0, 1, 0) give side (1, 0, 0),
    // up (0, 1, 0) and an identity rotation.
    normalize3(forward);
    cross3(forward, up, side);
    normalize3(side);
    cross3(side, forward, up);
    float m[16];
    // The rotation's rows are side, up and -forward, stored column-major, so each row runs across
    // m[0], m[4], m[8].
    memcpy(m, identity, sizeof m);
    m[0] = side[0];
    m[4] = side[1];
    m[8] = side[2];
    m[1] = up[0];
    m[5] = up[1];
    m[9] = up[2];
    m[2] = -forward[0];
    m[6] = -forward[1];
    m[10] = -forward[2];
    multiplyTop(m);
    float* t = top(currentStack());
    // Then comes the translation by -eye, done as glsTranslate does it, on the rotated top.
    float x = (float)-eyeX, y = (float)-eyeY, z = (float)-eyeZ;
    for (int i = 0; i < 4; i++)
        t[12 + i] = t[i] * x + t[4 + i] * y + t[8 + i] * z + t[12 + i];
    upload();
}

// Brackets ------------------------------------------------------------------------------

static void restoreCaps(const int8_t* caps, const GLenum* names, int count) {
    // A cap saved as -1 (unknown) is left as the GL has it now.
    for (int i = 0; i < count; i++)
        if (caps[i] >= 0) glsSetEnabled(names[i], caps[i] == 1);
}

void glsPushState() {
    // The record is copied by value; the matrices are not part of it.
    if (bracketDepth < BRACKET_DEPTH) saved[bracketDepth] = state;
    bracketDepth++;
}

void glsPopState() {
    if (bracketDepth == 0) return;
    bracketDepth--;
    // Brackets past the saved depth restore nothing.
    if (bracketDepth >= BRACKET_DEPTH) return;
    const State& s = saved[bracketDepth];
    restoreCaps(s.caps, globalCaps, GLOBAL_CAPS);
    // A unit whose saved state equals the current one byte for byte is skipped without changing
    // the active unit.
    for (int unit = GLS_UNITS - 1; unit >= 0; unit--) {
        const UnitState& u = s.units[unit];
        UnitState& now = state.units[unit];
        bool differs = memcmp(&u, &now, sizeof u) != 0;
        if (!differs) continue;
        glsActiveTexture(unit);
        restoreCaps(u.caps, unitCaps, UNIT_CAPS);
        // Each setter compares with the record, so only what differs reaches the GL; UNKNOWN
        // fields are skipped.
        if (u.bound != UNKNOWN) glsBindTexture(u.bound);
        for (int i = 0; i < ENV_NAMES; i++)
            if (u.env[i] != (GLint)UNKNOWN) glsTexEnv(envNames[i], u.env[i]);
        // x == x is false only for NaN, so an unknown saved colour, plane or coordinate is not
        // restored.
        if (u.envColor[0] == u.envColor[0]) glsTexEnvColor(u.envColor);
        if (u.genMode[0] != (GLint)UNKNOWN) glsTexGenMode(GL_S, u.genMode[0]);
        if (u.genMode[1] != (GLint)UNKNOWN) glsTexGenMode(GL_T, u.genMode[1]);
        if (u.plane[0][0] == u.plane[0][0]) glsObjectPlane(GL_S, u.plane[0]);
        if (u.plane[1][0] == u.plane[1][0]) glsObjectPlane(GL_T, u.plane[1]);
        if (u.texCoord[0] == u.texCoord[0]) glsTexCoord(unit, u.texCoord[0], u.texCoord[1]);
    }
    // The active unit is restored last, after the loop has switched between units.
    if (s.activeUnit >= 0) glsActiveTexture(s.activeUnit);
    if (s.depthFunc != UNKNOWN) glsDepthFunc(s.depthFunc);
    if (s.depthMask >= 0) glsDepthMask(s.depthMask == 1);
    if (s.cullFace != UNKNOWN) glsCullFace(s.cullFace);
    if (s.frontFace != UNKNOWN) glsFrontFace(s.frontFace);
    if (s.shadeModel != UNKNOWN) glsShadeModel(s.shadeModel);
    if (s.stencilFunc != UNKNOWN) glsStencilFunc(s.stencilFunc, s.stencilRef, s.stencilMask);
    if (s.stencilOp[0] != UNKNOWN) glsStencilOp(s.stencilOp[0], s.stencilOp[1], s.stencilOp[2]);
    if (s.perspectiveHint != UNKNOWN) glsHint(GL_PERSPECTIVE_CORRECTION_HINT, s.perspectiveHint);
    if (s.fogHint != UNKNOWN) glsHint(GL_FOG_HINT, s.fogHint);
    if (s.fogMode != (GLint)UNKNOWN) glsFogMode(s.fogMode);
    if (s.fogDensity == s.fogDensity) glsFogDensity(s.fogDensity);
    if (s.fogStart == s.fogStart && s.fogEnd == s.fogEnd) glsFogRange(s.fogStart, s.fogEnd);
    if (s.fogColor[0] == s.fogColor[0]) glsFogColor(s.fogColor);
    // The viewport is restored without an unknown check; the setter still skips it when unchanged.
    glsViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    if (s.clearDepth == s.clearDepth) glsClearDepth(s.clearDepth);
    if (s.color[0] == s.color[0]) glsColor(s.color);
}

// The record, read by the shader backend ---------------------------------------------------

uint32_t glsFixedSerial() {
    // Readers keep the value they built for and compare against it: any difference means the fixed
    // state may have changed. Matrix changes do not bump it.
    return fixedSerial;
}

bool glsIsEnabled(GLenum cap) {
    int i = indexOf(globalCaps, GLOBAL_CAPS, cap);
    // A cap with no slot, or one recorded as unknown, reads as off.
    return i >= 0 && state.caps[i] == 1;
}

bool glsUnitIsEnabled(int unit, GLenum cap) {
    int k = indexOf(unitCaps, UNIT_CAPS, cap);
    return k >= 0 && unit >= 0 && unit < GLS_UNITS && state.units[unit].caps[k] == 1;
}

GLint glsUnitTexEnv(int unit, GLenum pname) {
    int i = indexOf(envNames, ENV_NAMES, pname);
    // An env name that is not tracked reads as 0.
    return i >= 0 ? state.units[unit].env[i] : 0;
}

const float* glsUnitEnvColor(int unit) {
    return state.units[unit].envColor;
}

GLint glsUnitGenMode(int unit, int coord) {
    // coord 0 is s and 1 is t; the low bit picks between them.
    return state.units[unit].genMode[coord & 1];
}

const float* glsUnitObjectPlane(int unit, int coord) {
    return state.units[unit].plane[coord & 1];
}

void glsAlphaTestOf(GLenum* func, float* ref) {
    *func = state.alphaFunc;
    *ref = state.alphaRef;
}

void glsFogOf(GLint* mode, float* density, float* start, float* end, const float** colour) {
    *mode = state.fogMode;
    *density = state.fogDensity;
    *start = state.fogStart;
    *end = state.fogEnd;
    *colour = state.fogColor;
}

const float* glsStackTop(int stack) {
    return top(stacks[stack < 0 || stack >= STACKS ? 0 : stack]);
}

// Everything the fixed pipeline reads, from the record into the GL: after the shader
// backend kept it to itself, before the fixed one draws again.
void glsSendFixedState() {
    // Set first, because glsMaterialDefaults below sends only while this is true.
    glsSendsFixedState = true;
    GLint active = state.activeUnit;
    // Only fixed-only global caps are sent here; the others reached the GL when they were set.
    for (int i = 0; i < GLOBAL_CAPS; i++)
        if (fixedOnlyCap(globalCaps[i]) && state.caps[i] >= 0) {
            if (state.caps[i])
                glEnable(globalCaps[i]);
            else
                glDisable(globalCaps[i]);
        }
    for (int unit = 0; unit < GLS_UNITS; unit++) {
        const UnitState& u = state.units[unit];
        // Each unit's env, gen settings, coordinate and texture matrix are sent whatever the GL
        // held, and the held copies are updated to match.
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        for (int i = 0; i < UNIT_CAPS; i++)
            if (u.caps[i] >= 0) {
                if (u.caps[i])
                    glEnable(unitCaps[i]);
                else
                    glDisable(unitCaps[i]);
            }
        for (int i = 0; i < ENV_NAMES; i++)
            if (u.env[i] != (GLint)UNKNOWN) glTexEnvi(GL_TEXTURE_ENV, envNames[i], u.env[i]);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, u.envColor);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, u.genMode[0]);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, u.genMode[1]);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, u.plane[0]);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, u.plane[1]);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB + unit, u.texCoord[0], u.texCoord[1]);
        glTexCoordHeld[unit][0] = u.texCoord[0];
        glTexCoordHeld[unit][1] = u.texCoord[1];
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(top(stacks[2 + unit]));
        memcpy(stacks[2 + unit].gl, top(stacks[2 + unit]), sizeof stacks[2 + unit].gl);
    }
    // The active unit goes back to the record's, or to unit 0 when unknown.
    glActiveTextureARB(GL_TEXTURE0_ARB + (active < 0 ? 0 : active));
    glAlphaFunc(state.alphaFunc, state.alphaRef);
    glFogi(GL_FOG_MODE, state.fogMode);
    glFogf(GL_FOG_DENSITY, state.fogDensity);
    glFogf(GL_FOG_START, state.fogStart);
    glFogf(GL_FOG_END, state.fogEnd);
    glFogfv(GL_FOG_COLOR, state.fogColor);
    glColor4fv(state.color);
    memcpy(glColorHeld, state.color, sizeof glColorHeld);
    // Cleared so that glsMaterialDefaults sends the material again.
    state.materialSet = 0;
    glsMaterialDefaults();
    // The modelview and projection tops are loaded; the GL's own stacks are never pushed, so the
    // top is all they need.
    for (int i = 0; i < 2; i++) {
        glMatrixMode(i == 0 ? GL_MODELVIEW : GL_PROJECTION);
        glLoadMatrixf(top(stacks[i]));
        memcpy(stacks[i].gl, top(stacks[i]), sizeof stacks[i].gl);
    }
    static const GLenum modes[3] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    // The GL's mode ends as the engine's, and glMatrixModeSet records it.
    glMatrixMode(modes[matrixMode]);
    glMatrixModeSet = modes[matrixMode];
}
