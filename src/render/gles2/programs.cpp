/*
 * Turns the fixed-function record (texture units, coordinate generation, texture environments and
 * combiners, fog, alpha test) into GLSL programs, compiles them and caches them by key.
 * gles2KeyFromState snapshots the record into a Gles2Key. vertexBody and fragmentBody write source
 * from that key, and prefix adds the dialect header. gles2CompileBodies links the result, with
 * fixed attribute locations and sampler units. At each draw, gles2UseStateProgram rebuilds the key
 * only when the record's serial, the colour-array flag or the projective and border bit masks
 * move, then finds or makes a program, binds it and uploads only those uniforms whose values
 * differ from what that program already holds. Code that makes another program current must call
 * gles2ProgramUnbound or gles2UseOwnProgram, so that the binding and the GL's alpha test are sent
 * again.
 */
#include "render/gles2/programs.h"
#include "core/hooks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "render/glstate.h"
#include "render/gles2/gl2.h"

// Writes a GLSL function that samples the texture and scales the texel by an edge weight on the
// requested axes. For example, with size 4 on s: st 0.5 gives e 2 and min(2, 2) + 0.5 = 2.5,
// clamped to weight 1. st 0.9 gives e 3.6, 0.4 + 0.5 = 0.9. st 1.0 or beyond gives e 4, 0 + 0.5 =
// 0.5.
std::string gles2ClampedFetch(const std::string& function, const std::string& sampler,
                              const std::string& size, unsigned axes) {
    std::string s =
        "vec4 " + function + "(vec2 st) {\n    vec4 t = texture2D(" + sampler + ", st);\n";
    // With no axes the function is a plain texture2D wrapper, so callers may route every unit
    // through it.
    if (!axes) return s + "    return t;\n}\n";
    // Clamped to [0, 1] and then sampled at (st x size - 1/2): texels -1 and size lie beyond
    // the edge. Within the outer half texel the edge texel's weight falls from 1 to 1/2 (at
    // the limit, and beyond it); the GL's clamp to the edge gave that texel the rest.
    s += "    vec2 e = clamp(st, 0.0, 1.0) * " + size + ";\n";
    s += "    vec2 w = min(min(e, " + size + " - e) + 0.5, 1.0);\n";
    // Both bits weight by w.x * w.y, the S bit alone by w.x, and any other nonzero value by w.y
    // alone.
    const char* weight = axes == (GLS_CLAMP_S | GLS_CLAMP_T) ? "w.x * w.y"
                         : axes == GLS_CLAMP_S               ? "w.x"
                                                             : "w.y";
    return s + "    return t * (" + weight + ");\n}\n";
}

namespace {

// Digit strings for the four units. name() indexes this table, so a unit must lie in 0..3.
const char* const unitDigits[4] = {"0", "1", "2", "3"};

// ---------------------------------------------------------------------------------------
// Sources

void add(std::string& s, const char* a) {
    s += a;
}

// Appends the unit digit; for example, name("u_texMatrix", 2) gives "u_texMatrix2". Generated
// source and location lookups both go through it, so the names always agree.
std::string name(const char* base, int unit) {
    return std::string(base) + unitDigits[unit];
}

// The eye-space position is needed for fog, which reads its z, and for eye-linear or sphere-map
// generation on an enabled unit.
bool needsEye(const Gles2Key& k) {
    if (k.fogMode) return true;
    for (const Gles2UnitKey& u : k.units)
        if (u.texture2D && (u.genS == GL_EYE_LINEAR || u.genT == GL_EYE_LINEAR ||
                            u.genS == GL_SPHERE_MAP || u.genT == GL_SPHERE_MAP))
            return true;
    return false;
}

// Any unit that makes this true also makes needsEye true, so the sphere block in vertexBody can
// always read eye.
bool needsSphere(const Gles2Key& k) {
    for (const Gles2UnitKey& u : k.units)
        if (u.texture2D && (u.genS == GL_SPHERE_MAP || u.genT == GL_SPHERE_MAP)) return true;
    return false;
}

// One generated coordinate, as the fixed pipeline computes it.
std::string genCoord(int mode, int unit, const char* plane) {
    switch (mode) {
    case GL_OBJECT_LINEAR:
        return "dot(a_position, " + name(plane, unit) + ")";
    case GL_EYE_LINEAR:
        // The eye planes are never set: GL's initial ones, (1,0,0,0) and (0,1,0,0) in eye
        // space, pick the eye position's x and y.
        return plane[7] == 'S' ? "eye.x" : "eye.y";
    case GL_SPHERE_MAP:
        return plane[7] == 'S' ? "sphere.x" : "sphere.y";
    default:
        return "";
    }
}

// Declares only the attributes, uniforms and varyings the key uses, so a program's location
// lookups return -1 for the rest. The statements in main must keep their order: eye before fog and
// the sphere map, and generation before the texture matrix.
std::string vertexBody(const Gles2Key& k) {
    std::string s;
    add(s, "attribute vec4 a_position;\nattribute vec4 a_color;\n");
    add(s, "uniform mat4 u_mvp;\n");
    if (k.colourArray) add(s, "BRIX_COLOR_VARYING\n");
    bool eye = needsEye(k), sphere = needsSphere(k);
    if (eye) add(s, "uniform mat4 u_modelview;\n");
    if (sphere) add(s, "attribute vec3 a_normal;\nuniform mat3 u_normalMatrix;\n");
    if (k.fogMode) add(s, "varying float v_fogCoord;\n");
    for (int u = 0; u < 4; u++) {
        const Gles2UnitKey& unit = k.units[u];
        if (!unit.texture2D) continue;
        s += "attribute vec4 " + name("a_texCoord", u) + ";\n";
        s += "uniform mat4 " + name("u_texMatrix", u) + ";\n";
        s += std::string(unit.projective ? "varying vec4 " : "varying vec2 ") +
             name("v_texCoord", u) + ";\n";
        // Both planes are declared together when either coordinate is object-linear; the unused
        // one just gets location -1.
        if (unit.genS == GL_OBJECT_LINEAR || unit.genT == GL_OBJECT_LINEAR)
            s += "uniform vec4 " + name("u_planeS", u) + ";\nuniform vec4 " + name("u_planeT", u) +
                 ";\n";
    }
    add(s, "void main() {\n    gl_Position = u_mvp * a_position;\n");
    // The fixed pipeline clamps the vertex colour; a program's is its own to clamp.
    if (k.colourArray) add(s, "    v_color = clamp(a_color, 0.0, 1.0);\n");
    // Computed before the fog and sphere-map lines, which read it.
    if (eye) add(s, "    vec4 eye = u_modelview * a_position;\n");
    if (k.fogMode) add(s, "    v_fogCoord = abs(eye.z);\n");
    if (sphere) {
        // Operation for operation as the fixed pipeline's own vertex program.
        add(s, "    vec3 normal = u_normalMatrix * a_normal;\n");
        if (k.normalize) add(s, "    normal = normalize(normal);\n");
        // For example, eye direction (0,0,-1) with normal (0,0,1) gives nu = -2 and r = (0,0,1).
        // Then rz = (0,0,2) and m = 0.25, so the sphere coordinate is (0.5, 0.5), the centre of
        // the map.
        add(s, "    vec3 eyeHat = normalize(eye.xyz);\n"
               "    float nu = dot(normal, eyeHat);\n"
               "    nu = nu + nu;\n"
               "    vec3 r = eyeHat - nu * normal;\n"
               "    vec3 rz = r + vec3(0.0, 0.0, 1.0);\n"
               "    float m = inversesqrt(dot(rz, rz)) * 0.5;\n"
               "    vec2 sphere = r.xy * m + 0.5;\n");
    }
    for (int u = 0; u < 4; u++) {
        const Gles2UnitKey& unit = k.units[u];
        if (!unit.texture2D) continue;
        std::string tc = name("tc", u);
        s += "    vec4 " + tc + " = " + name("a_texCoord", u) + ";\n";
        // Generation overwrites only s and t; r and q keep the attribute's values. The texture
        // matrix then applies to the result, as in the fixed pipeline.
        if (unit.genS) s += "    " + tc + ".x = " + genCoord(unit.genS, u, "u_planeS") + ";\n";
        if (unit.genT) s += "    " + tc + ".y = " + genCoord(unit.genT, u, "u_planeT") + ";\n";
        // A non-projective unit passes only .xy, because its q stays exactly 1 and needs no
        // division in the fragment stage.
        s += "    " + name("v_texCoord", u) + " = (" + name("u_texMatrix", u) + " * " + tc +
             (unit.projective ? ");\n" : ").xy;\n");
    }
    add(s, "}\n");
    return s;
}

// A combiner argument: source and operand, as a vec3 (rgb) or a float (alpha).
std::string argument(int source, int operand, bool alpha, int unit) {
    std::string v;
    switch (source) {
    case GL_TEXTURE:
        v = name("t", unit);
        break;
    case GL_PRIMARY_COLOR_ARB:
        v = "primary";
        break;
    case GL_CONSTANT_ARB:
        v = name("u_envColor", unit);
        break;
    case GL_TEXTURE0_ARB:
    case GL_TEXTURE1_ARB:
    case GL_TEXTURE2_ARB:
    case GL_TEXTURE3_ARB:
        v = name("t", source - GL_TEXTURE0_ARB);
        break;
    default: // GL_PREVIOUS_ARB
        v = "c";
        break;
    }
    switch (operand) {
    case GL_ONE_MINUS_SRC_COLOR:
        return "(1.0 - " + v + ".rgb)";
    case GL_SRC_ALPHA:
        return alpha ? v + ".a" : "vec3(" + v + ".a)";
    case GL_ONE_MINUS_SRC_ALPHA:
        return alpha ? "(1.0 - " + v + ".a)" : "vec3(1.0 - " + v + ".a)";
    default: // GL_SRC_COLOR
        return alpha ? v + ".a" : v + ".rgb";
    }
}

// Returns one expression per column; half is scalar or vec3, so ADD_SIGNED subtracts 0.5 with a
// matching type. INTERPOLATE's mix(a1, a0, a2) equals a0 * a2 + a1 * (1 - a2).
std::string combine(int function, const std::string& a0, const std::string& a1,
                    const std::string& a2, bool alpha) {
    const char* half = alpha ? "0.5" : "vec3(0.5)";
    switch (function) {
    case GL_MODULATE:
        return a0 + " * " + a1;
    case GL_ADD:
        return a0 + " + " + a1;
    case GL_ADD_SIGNED_ARB:
        return a0 + " + " + a1 + " - " + half;
    case GL_INTERPOLATE_ARB:
        return "mix(" + a1 + ", " + a0 + ", " + a2 + ")";
    case GL_SUBTRACT_ARB:
        return a0 + " - " + a1;
    case GL_DOT3_RGB_ARB:
    case GL_DOT3_RGBA_ARB: {
        // 4 (a0 - 1/2) . (a1 - 1/2), as (2 a0 - 1) . (2 a1 - 1).
        std::string d = "dot(" + a0 + " * 2.0 - 1.0, " + a1 + " * 2.0 - 1.0)";
        return alpha ? d : "vec3(" + d + ")";
    }
    default: // GL_REPLACE
        return a0;
    }
}

int argumentsOf(int function) {
    // The number of arguments a function reads: REPLACE 1, INTERPOLATE 3, and every other function
    // 2 (the dot products included). gles2KeyFromState uses it to leave unread arguments out of
    // the key.
    return function == GL_REPLACE ? 1 : function == GL_INTERPOLATE_ARB ? 3 : 2;
}

// Emits one statement that updates c from this unit's texel. GL_MODULATE, and any mode not listed,
// multiplies all four channels. DECAL keeps alpha, while ADD and BLEND multiply it.
std::string unitStage(const Gles2UnitKey& k, int u) {
    std::string s;
    std::string t = name("t", u);
    switch (k.envMode) {
    case GL_REPLACE:
        s += "    c = " + t + ";\n";
        break;
    case GL_DECAL:
        s += "    c.rgb = mix(c.rgb, " + t + ".rgb, " + t + ".a);\n";
        break;
    case GL_ADD:
        s += "    c = clamp(vec4(c.rgb + " + t + ".rgb, c.a * " + t + ".a), 0.0, 1.0);\n";
        break;
    case GL_BLEND:
        s += "    c = vec4(mix(c.rgb, " + name("u_envColor", u) + ".rgb, " + t + ".rgb), c.a * " +
             t + ".a);\n";
        break;
    case GL_COMBINE_ARB: {
        std::string rgb[3], alpha[3];
        for (int i = 0; i < 3; i++) {
            rgb[i] = argument(k.source[i], k.operand[i], false, u);
            alpha[i] = argument(k.source[3 + i], k.operand[3 + i], true, u);
        }
        std::string r = combine(k.combineRgb, rgb[0], rgb[1], rgb[2], false);
        // DOT3_RGBA writes the dot product to all four channels and ignores combineAlpha.
        // gles2KeyFromState matches this by storing no alpha arguments.
        if (k.combineRgb == GL_DOT3_RGBA_ARB) {
            s += "    c = vec4(clamp(" + r + ", 0.0, 1.0), clamp(" +
                 combine(GL_DOT3_RGBA_ARB, rgb[0], rgb[1], rgb[2], true) + ", 0.0, 1.0));\n";
        } else {
            std::string a = combine(k.combineAlpha, alpha[0], alpha[1], alpha[2], true);
            // Both columns read the previous colour: one statement, so neither sees the
            // other's result. Every stage is clamped to [0, 1].
            s += "    c = vec4(clamp(" + r + ", 0.0, 1.0), clamp(" + a + ", 0.0, 1.0));\n";
        }
        break;
    }
    default: // GL_MODULATE
        s += "    c = c * " + t + ";\n";
        break;
    }
    return s;
}

// Writes declarations, then fetches every enabled unit's texel before any stage runs. A stage
// naming another unit's texel as a source therefore reads that unit's fetch, not its combined
// result.
std::string fragmentBody(const Gles2Key& k) {
    std::string s;
    // A colour that is the same at every vertex is read as it is, not interpolated, as the
    // fixed pipeline reads its current colour: interpolation would round it.
    add(s, k.colourArray ? "BRIX_COLOR_VARYING\n" : "uniform vec4 u_color;\n");
    if (k.fogMode)
        add(s, "varying float v_fogCoord;\nuniform vec4 u_fogColor;\n"
               "uniform vec4 u_fogParams;\n");
    if (k.alphaFunc) add(s, "uniform float u_alphaRef;\n");
    for (int u = 0; u < 4; u++) {
        const Gles2UnitKey& unit = k.units[u];
        if (!unit.texture2D) continue;
        s += "uniform sampler2D " + name("u_texture", u) + ";\n";
        s += "uniform vec4 " + name("u_envColor", u) + ";\n";
        s += std::string(unit.projective ? "varying vec4 " : "varying vec2 ") +
             name("v_texCoord", u) + ";\n";
        // The fetch helper is defined ahead of main, as GLSL needs a function declared before its
        // use.
        if (unit.clampBorder) {
            s += "uniform vec2 " + name("u_texSize", u) + ";\n";
            s += gles2ClampedFetch(name("fetch", u), name("u_texture", u), name("u_texSize", u),
                                   (unsigned)unit.clampBorder);
        }
    }
    add(s, k.colourArray ? "void main() {\n    vec4 primary = v_color;\n"
                         : "void main() {\n    vec4 primary = u_color;\n");
    add(s, "    vec4 c = primary;\n");
    for (int u = 0; u < 4; u++) {
        const Gles2UnitKey& unit = k.units[u];
        if (!unit.texture2D) continue;
        std::string tc = name("v_texCoord", u);
        if (unit.clampBorder)
            // The border needs the coordinate itself: the division texture2DProj makes.
            s += "    vec4 " + name("t", u) + " = " + name("fetch", u) + "(" +
                 (unit.projective ? tc + ".xy / " + tc + ".w" : tc) + ");\n";
        else
            s += "    vec4 " + name("t", u) + " = " +
                 (unit.projective ? "texture2DProj(" : "texture2D(") + name("u_texture", u) + ", " +
                 tc + ");\n";
    }
    for (int u = 0; u < 4; u++)
        if (k.units[u].texture2D) s += unitStage(k.units[u], u);
    // f is the fraction of the fragment's own colour that is kept. For example, with start 10, end
    // 20 and distance 15: x = -0.1 and y = 2, so f = 0.5.
    switch (k.fogMode) {
    case GL_LINEAR:
        add(s, "    float f = clamp(v_fogCoord * u_fogParams.x + u_fogParams.y, 0.0, 1.0);\n");
        break;
    case GL_EXP:
        add(s, "    float f = clamp(exp2(-v_fogCoord * u_fogParams.z), 0.0, 1.0);\n");
        break;
    case GL_EXP2:
        add(s, "    float e = v_fogCoord * u_fogParams.w;\n"
               "    float f = clamp(exp2(-e * e), 0.0, 1.0);\n");
        break;
    default:
        break;
    }
    // f = 1 leaves the colour untouched, f = 0 gives pure fog colour, and alpha is not changed.
    if (k.fogMode) add(s, "    c.rgb = mix(u_fogColor.rgb, c.rgb, f);\n");
    // Each test discards when its comparison fails. GL_ALWAYS never reaches here, because the key
    // stores it as 0.
    switch (k.alphaFunc) {
    case GL_NEVER:
        add(s, "    discard;\n");
        break;
    case GL_LESS:
        add(s, "    if (!(c.a < u_alphaRef)) discard;\n");
        break;
    case GL_EQUAL:
        add(s, "    if (!(c.a == u_alphaRef)) discard;\n");
        break;
    case GL_LEQUAL:
        add(s, "    if (!(c.a <= u_alphaRef)) discard;\n");
        break;
    case GL_GREATER:
        add(s, "    if (!(c.a > u_alphaRef)) discard;\n");
        break;
    case GL_NOTEQUAL:
        add(s, "    if (!(c.a != u_alphaRef)) discard;\n");
        break;
    case GL_GEQUAL:
        add(s, "    if (!(c.a >= u_alphaRef)) discard;\n");
        break;
    default:
        break;
    }
    add(s, "    gl_FragColor = c;\n}\n");
    return s;
}

// The vertex colour: on desktop GL 2.x the built-in colour varying, which the GL
// interpolates as it interpolates the fixed pipeline's colour (without the perspective
// division that a plain varying gets, so a constant colour stays exact); elsewhere a
// plain varying.
const char* prefix(Gles2Dialect d, bool fragment) {
    switch (d) {
    case GLES2_ES_100:
        return fragment ? "#version 100\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp "
                          "float;\n#else\nprecision mediump float;\n#endif\n"
                          "#define BRIX_COLOR_VARYING varying vec4 v_color;\n"
                        : "#version 100\n#define BRIX_COLOR_VARYING varying vec4 v_color;\n";
    case GLES2_CORE_150:
        return fragment ? "#version 150\n#define varying in\n#define texture2DProj textureProj\n"
                          "out vec4 brixFragColor;\n#define gl_FragColor brixFragColor\n"
                          "#define BRIX_COLOR_VARYING varying vec4 v_color;\n"
                        : "#version 150\n#define attribute in\n#define varying out\n"
                          "#define BRIX_COLOR_VARYING varying vec4 v_color;\n";
    default:
        return fragment
                   ? "#version 110\n#define BRIX_COLOR_VARYING\n#define v_color gl_Color\n"
                   : "#version 110\n#define BRIX_COLOR_VARYING\n#define v_color gl_FrontColor\n";
    }
}

} // namespace

// Gives exactly the text gles2CompileProgram would compile for the key and dialect.
void gles2Sources(const Gles2Key& key, Gles2Dialect dialect, std::string* vertex,
                  std::string* fragment) {
    *vertex = std::string(prefix(dialect, false)) + vertexBody(key);
    *fragment = std::string(prefix(dialect, true)) + fragmentBody(key);
}

// Column-major, so elements 3, 7, 11 and 15 form the bottom row; anything but (0, 0, 0, 1) counts
// as projective. A perspective projection with -1 in element 11 is one case.
static bool projectiveMatrix(const float* m) {
    return m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f;
}

// Which enabled units need the division now, one bit a unit: those whose texture matrix
// is projective, and all under a perspective projection, where the interpolated q is 1
// only to within rounding (the division then rounds as the fixed pipeline's does). The
// matrices are not part of the record's serial, so this is checked at every draw.
static unsigned projectiveUnits() {
    // Stack 0 is the modelview, stack 1 the projection (sendUniforms multiplies them in that
    // order) and stack 2 + u unit u's texture matrix.
    bool perspective = projectiveMatrix(glsStackTop(1)) || projectiveMatrix(glsStackTop(0));
    unsigned bits = 0;
    for (int u = 0; u < 4; u++)
        if (glsUnitIsEnabled(u, GL_TEXTURE_2D) &&
            (perspective || projectiveMatrix(glsStackTop(2 + u))))
            bits |= 1u << u;
    return bits;
}

// The axes each enabled unit's texture needs its border drawn on, two bits a unit: the
// record does not count a bind or a wrap as a change of what the programs depend on.
static unsigned clampBorderUnits() {
    // With emulation off, no unit gets a border, and keys carry 0.
    if (!glsClampEmulation()) return 0;
    unsigned bits = 0;
    for (int u = 0; u < 4; u++)
        if (glsUnitIsEnabled(u, GL_TEXTURE_2D))
            bits |= glsClampBorderAxes(glsBoundTexture(u)) << (2 * u);
    return bits;
}

// Zeroes the whole key first, padding included, because keys are compared and looked up with
// memcmp. Fields a mode does not use must stay 0 so that equal states give equal bytes.
void gles2KeyFromState(Gles2Key* key, bool colourArray) {
    memset(key, 0, sizeof *key);
    key->colourArray = colourArray ? 1 : 0;
    for (int u = 0; u < 4; u++) {
        Gles2UnitKey& k = key->units[u];
        if (!glsUnitIsEnabled(u, GL_TEXTURE_2D)) continue;
        k.texture2D = 1;
        // Coordinates come in with q = 1 (given or generated); a matrix whose last row is
        // (0 0 0 1) keeps it exactly 1, and the division is left out.
        k.projective = (projectiveUnits() >> u) & 1;
        k.clampBorder = (int32_t)((clampBorderUnits() >> (2 * u)) & 3);
        if (glsUnitIsEnabled(u, GL_TEXTURE_GEN_S)) k.genS = glsUnitGenMode(u, 0);
        if (glsUnitIsEnabled(u, GL_TEXTURE_GEN_T)) k.genT = glsUnitGenMode(u, 1);
        k.envMode = glsUnitTexEnv(u, GL_TEXTURE_ENV_MODE);
        // Non-combine modes leave the combine fields at 0, so stale combiner settings do not split
        // one state into several programs.
        if (k.envMode != GL_COMBINE_ARB) continue;
        k.combineRgb = glsUnitTexEnv(u, GL_COMBINE_RGB_ARB);
        k.combineAlpha = glsUnitTexEnv(u, GL_COMBINE_ALPHA_ARB);
        static const GLenum sources[6] = {GL_SOURCE0_RGB_ARB,   GL_SOURCE1_RGB_ARB,
                                          GL_SOURCE2_RGB_ARB,   GL_SOURCE0_ALPHA_ARB,
                                          GL_SOURCE1_ALPHA_ARB, GL_SOURCE2_ALPHA_ARB};
        static const GLenum operands[6] = {GL_OPERAND0_RGB_ARB,   GL_OPERAND1_RGB_ARB,
                                           GL_OPERAND2_RGB_ARB,   GL_OPERAND0_ALPHA_ARB,
                                           GL_OPERAND1_ALPHA_ARB, GL_OPERAND2_ALPHA_ARB};
        // Arguments the function does not read stay out of the key.
        int rgbArgs = argumentsOf(k.combineRgb), alphaArgs = argumentsOf(k.combineAlpha);
        if (k.combineRgb == GL_DOT3_RGBA_ARB) alphaArgs = 0;
        for (int i = 0; i < 3; i++) {
            if (i < rgbArgs) {
                k.source[i] = glsUnitTexEnv(u, sources[i]);
                k.operand[i] = glsUnitTexEnv(u, operands[i]);
            }
            if (i < alphaArgs) {
                k.source[3 + i] = glsUnitTexEnv(u, sources[3 + i]);
                k.operand[3 + i] = glsUnitTexEnv(u, operands[3 + i]);
            }
        }
    }
    // Only the mode enters the key; density, start, end and colour reach the program as uniforms
    // through sendUniforms.
    if (glsIsEnabled(GL_FOG)) {
        GLint mode;
        float density, start, end;
        const float* colour;
        glsFogOf(&mode, &density, &start, &end, &colour);
        key->fogMode = mode;
    }
    if (glsIsEnabled(GL_ALPHA_TEST)) {
        GLenum func;
        float ref;
        glsAlphaTestOf(&func, &ref);
        // GL_ALWAYS is stored as 0, the same as a disabled test, so both share one program with no
        // test in it.
        key->alphaFunc = func == GL_ALWAYS ? 0 : (int32_t)func;
    }
    key->normalize = glsIsEnabled(GL_NORMALIZE) ? 1 : 0;
}

// Returns the shader name, or 0 after deleting the failed shader. The log is prefixed with the
// stage and truncated to the 2048-byte buffer.
static unsigned compileShader(GLenum type, const std::string& source, std::string* log) {
    GLuint shader = brix_glCreateShader(type);
    const char* text = source.c_str();
    brix_glShaderSource(shader, 1, &text, nullptr);
    brix_glCompileShader(shader);
    GLint ok = 0;
    brix_glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = "";
        brix_glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        if (log) *log = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buffer;
        brix_glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned gles2CompileProgram(const Gles2Key& key, Gles2Dialect dialect, std::string* log) {
    return gles2CompileBodies(vertexBody(key), fragmentBody(key), dialect, log);
}

// Returns a linked program or 0, releasing whatever it created on each failure path. Attribute
// locations are bound before the link because a binding takes effect only at link time. This gives
// every program the same GLES2_* slots, whichever attributes it uses.
unsigned gles2CompileBodies(const std::string& vertex, const std::string& fragment,
                            Gles2Dialect dialect, std::string* log) {
    std::string vs = prefix(dialect, false) + vertex, fs = prefix(dialect, true) + fragment;
    GLuint v = compileShader(GL_VERTEX_SHADER, vs, log);
    if (!v) return 0;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        brix_glDeleteShader(v);
        return 0;
    }
    GLuint program = brix_glCreateProgram();
    brix_glAttachShader(program, v);
    brix_glAttachShader(program, f);
    brix_glBindAttribLocation(program, GLES2_POSITION, "a_position");
    brix_glBindAttribLocation(program, GLES2_COLOR, "a_color");
    brix_glBindAttribLocation(program, GLES2_NORMAL, "a_normal");
    for (int u = 0; u < 4; u++)
        brix_glBindAttribLocation(program, GLES2_TEXCOORD0 + u, name("a_texCoord", u).c_str());
    brix_glLinkProgram(program);
    // Deleting the attached shaders only marks them; they are freed with the program.
    brix_glDeleteShader(v);
    brix_glDeleteShader(f);
    GLint ok = 0;
    brix_glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = "";
        brix_glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        if (log) *log = std::string("link: ") + buffer;
        brix_glDeleteProgram(program);
        return 0;
    }
    // Sampler uniforms are set once here: u_texture<u> reads texture unit u. glUniform needs the
    // program in use, and it is unbound afterwards, so callers bind it themselves.
    brix_glUseProgram(program);
    for (int u = 0; u < 4; u++) {
        GLint at = brix_glGetUniformLocation(program, name("u_texture", u).c_str());
        if (at >= 0) brix_glUniform1i(at, u);
    }
    brix_glUseProgram(0);
    return program;
}

// ---------------------------------------------------------------------------------------
// The cache and the uniforms

#ifdef __EMSCRIPTEN__
const Gles2Dialect gles2LiveDialect = GLES2_ES_100;
// False here, since WebGL has no alpha test; the generated program does the test instead.
const bool gles2GlTestsAlpha = false;
#else
const Gles2Dialect gles2LiveDialect = GLES2_DESKTOP_110;
// The fixed backend's alpha test is the GL's own, and it costs llvmpipe less than a
// discard at the end of the program (5 to 10% of the tile field with 4x multisampling).
const bool gles2GlTestsAlpha = true;
#endif

namespace {

// Uniform locations looked up once per program; -1 where the program does not declare the uniform.
struct Uniforms {
    GLint mvp, modelview, normalMatrix, fogColor, fogParams, alphaRef, color;
    GLint texMatrix[4], planeS[4], planeT[4], envColor[4], texSize[4];
};

// A cached program: the key it was built from, its GL name, its locations, and the values last
// uploaded to it. Because differs compares bytes, a held NaN does not match ordinary values, so
// the first draw uploads each uniform.
struct Program {
    Gles2Key key;
    GLuint name;
    Uniforms at;
    // What the program holds (NaN: not set yet), so only changes are sent.
    float mvp[16], modelview[16], normalMatrix[9], fogColor[4], fogParams[4], alphaRef, color[4];
    float texMatrix[4][16], planeS[4][4], planeT[4][4], envColor[4][4], texSize[4][2];
};

// Owned here: the list outlives nothing it holds, at a new context or at the process's end.
std::vector<std::unique_ptr<Program>> programs;
// Null until the first key, after gles2ForgetPrograms, and after a failed compile.
Program* current = nullptr; // the program of the last key
// True when current->name is the GL's current program, as far as this file has set it.
bool currentBound = false;
// The GL's own alpha test as last set here (where gles2GlTestsAlpha); not known: sent again.
struct HeldAlphaTest {
    bool known, on;
    GLenum func;
    float ref;
};
HeldAlphaTest heldAlpha = {};
// Read only while current is non-null, so 0 after gles2ForgetPrograms does no harm.
uint32_t keySerial = 0;     // the record's serial the current key was taken at
unsigned keyProjective = 0; // projectiveUnits() when it was taken
unsigned keyClamp = 0;      // clampBorderUnits() when it was taken
// BRIX_RENDERER_FAULT=compile: every program fails, to exercise the fallback.
bool faultRequested() {
    const char* f = getenv("BRIX_RENDERER_FAULT");
    return f && strcmp(f, "compile") == 0;
}

void fillNaN(float* v, int n) {
    for (int i = 0; i < n; i++)
        v[i] = NAN;
}

// With the default unit of -1, no digit is appended.
GLint location(GLuint program, const char* base, int unit = -1) {
    std::string n = unit < 0 ? std::string(base) : name(base, unit);
    return brix_glGetUniformLocation(program, n.c_str());
}

// Compiles the key in the live dialect, looks up every uniform location and marks every held value
// as not yet sent. On success it returns a new Program for the caller to own, and on failure it
// writes log and returns null; log must not be null.
Program* makeProgram(const Gles2Key& key, std::string* log) {
    if (faultRequested()) {
        *log = "BRIX_RENDERER_FAULT=compile";
        return nullptr;
    }
    GLuint p = gles2CompileProgram(key, gles2LiveDialect, log);
    if (!p) return nullptr;
    Program* r = new Program;
    r->key = key;
    r->name = p;
    Uniforms& a = r->at;
    a.mvp = location(p, "u_mvp");
    a.modelview = location(p, "u_modelview");
    a.normalMatrix = location(p, "u_normalMatrix");
    a.fogColor = location(p, "u_fogColor");
    a.fogParams = location(p, "u_fogParams");
    a.alphaRef = location(p, "u_alphaRef");
    a.color = location(p, "u_color");
    for (int u = 0; u < 4; u++) {
        a.texMatrix[u] = location(p, "u_texMatrix", u);
        a.planeS[u] = location(p, "u_planeS", u);
        a.planeT[u] = location(p, "u_planeT", u);
        a.envColor[u] = location(p, "u_envColor", u);
        a.texSize[u] = location(p, "u_texSize", u);
    }
    fillNaN(r->mvp, 16);
    fillNaN(r->modelview, 16);
    fillNaN(r->normalMatrix, 9);
    fillNaN(r->fogColor, 4);
    fillNaN(r->fogParams, 4);
    r->alphaRef = NAN;
    fillNaN(r->color, 4);
    fillNaN(&r->texMatrix[0][0], 64);
    fillNaN(&r->planeS[0][0], 16);
    fillNaN(&r->planeT[0][0], 16);
    fillNaN(&r->envColor[0][0], 16);
    fillNaN(&r->texSize[0][0], 8);
    return r;
}

// Sends the GL's alpha test only when it differs from what was last sent. When the test is off,
// func and ref are not compared.
void holdAlphaTest(bool on, GLenum func, float ref) {
    if (!gles2GlTestsAlpha) return;
    const HeldAlphaTest& h = heldAlpha;
    if (h.known && h.on == on && (!on || (h.func == func && h.ref == ref))) return;
#ifndef __EMSCRIPTEN__ // WebGL has no alpha test
    if (on) {
        glAlphaFunc(func, ref);
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
#endif
    heldAlpha = {true, on, func, ref};
}

// Compares bytes, so -0.0 against 0.0 counts as a change, at the cost of one upload. On a change
// it updates the held copy and returns true, telling the caller to upload.
bool differs(float* held, const float* v, int n) {
    if (memcmp(held, v, (size_t)n * sizeof(float)) == 0) return false;
    memcpy(held, v, (size_t)n * sizeof(float));
    return true;
}

// product = a x b, column-major, summed in the order the GL sums its own stacks.
void multiply(float* p, const float* a, const float* b) {
    for (int i = 0; i < 4; i++) {
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        for (int j = 0; j < 4; j++)
            p[4 * j + i] =
                ai0 * b[4 * j] + ai1 * b[4 * j + 1] + ai2 * b[4 * j + 2] + ai3 * b[4 * j + 3];
    }
}

// The inverse transpose of the modelview's upper 3 x 3, for normals.
void normalMatrixOf(const float* m, float* out) {
    double a[3][3];
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++)
            a[r][c] = m[4 * c + r];
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                 a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (det == 0) det = 1;
    double inv[3][3];
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    // Column-major transpose of the inverse: element (r, c) is inv[c][r].
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++)
            out[3 * c + r] = (float)inv[c][r];
}

// Uploads each uniform the program uses whose value changed since its last upload. glUniform acts
// on the current program, so p must already be bound. The MVP product and the normal matrix are
// recomputed here on each call.
void sendUniforms(Program* p) {
    const Uniforms& a = p->at;
    const float* modelview = glsStackTop(0);
    float m[16];
    multiply(m, glsStackTop(1), modelview);
    if (differs(p->mvp, m, 16)) brix_glUniformMatrix4fv(a.mvp, 1, GL_FALSE, m);
    if (a.modelview >= 0 && differs(p->modelview, modelview, 16))
        brix_glUniformMatrix4fv(a.modelview, 1, GL_FALSE, modelview);
    if (a.normalMatrix >= 0) {
        float n[9];
        normalMatrixOf(modelview, n);
        if (differs(p->normalMatrix, n, 9)) brix_glUniformMatrix3fv(a.normalMatrix, 1, GL_FALSE, n);
    }
    for (int u = 0; u < 4; u++) {
        if (!p->key.units[u].texture2D) continue;
        if (differs(p->texMatrix[u], glsStackTop(2 + u), 16))
            brix_glUniformMatrix4fv(a.texMatrix[u], 1, GL_FALSE, glsStackTop(2 + u));
        if (a.planeS[u] >= 0 && differs(p->planeS[u], glsUnitObjectPlane(u, 0), 4))
            brix_glUniform4fv(a.planeS[u], 1, glsUnitObjectPlane(u, 0));
        if (a.planeT[u] >= 0 && differs(p->planeT[u], glsUnitObjectPlane(u, 1), 4))
            brix_glUniform4fv(a.planeT[u], 1, glsUnitObjectPlane(u, 1));
        if (a.envColor[u] >= 0 && differs(p->envColor[u], glsUnitEnvColor(u), 4))
            brix_glUniform4fv(a.envColor[u], 1, glsUnitEnvColor(u));
        int width, height;
        // The size is sent only when the bound texture's size can be read; otherwise the last size
        // stays.
        if (a.texSize[u] >= 0 && glsTextureSize(glsBoundTexture(u), &width, &height)) {
            const float size[2] = {(float)width, (float)height};
            if (differs(p->texSize[u], size, 2)) brix_glUniform2fv(a.texSize[u], 1, size);
        }
    }
    if (p->key.fogMode) {
        GLint mode;
        float density, start, end;
        const float* colour;
        glsFogOf(&mode, &density, &start, &end, &colour);
        // The fixed pipeline's own folding of the fog parameters.
        float params[4];
        // Equal start and end would divide by zero, so the scale becomes 1 instead. The fragment's
        // linear fog then computes f = distance - end.
        params[0] = end == start ? 1.0f : -1.0f / (end - start);
        params[1] = end * -params[0];
        // The density times fixed factors, read as .z by EXP fog and as .w by EXP2 fog in the
        // fragment source.
        params[2] = (float)(density * 1.44269504088896340736);
        params[3] = (float)(density * 1.20112240878);
        if (differs(p->fogParams, params, 4)) brix_glUniform4fv(a.fogParams, 1, params);
        if (differs(p->fogColor, colour, 4)) brix_glUniform4fv(a.fogColor, 1, colour);
    }
    if (a.color >= 0) {
        const float* c = glsCurrentColor();
        float clamped[4];
        for (int i = 0; i < 4; i++)
            clamped[i] = c[i] < 0.0f ? 0.0f : c[i] > 1.0f ? 1.0f : c[i];
        if (differs(p->color, clamped, 4)) brix_glUniform4fv(a.color, 1, clamped);
    }
    if (p->key.alphaFunc) {
        GLenum func;
        float ref;
        glsAlphaTestOf(&func, &ref);
        // The reference is clamped to [0, 1], like the fixed pipeline's, before comparison with
        // the clamped alpha.
        ref = ref < 0.0f ? 0.0f : ref > 1.0f ? 1.0f : ref;
        if (differs(&p->alphaRef, &ref, 1)) brix_glUniform1f(a.alphaRef, ref);
    }
}

} // namespace

// The per-draw entry. It returns false when no program can be built, so the caller can take its
// fallback. Otherwise it leaves a program bound with current uniforms and, where the GL tests
// alpha, the GL's alpha test set.
bool gles2UseStateProgram(bool colourArray) {
    // Computed at every call, since texture matrices, projection, binds and wraps do not move the
    // record's serial.
    unsigned projective = projectiveUnits(), clamp = clampBorderUnits();
    if (!current || keySerial != glsFixedSerial() || current->key.colourArray != (int)colourArray ||
        keyProjective != projective || keyClamp != clamp) {
        keyProjective = projective;
        keyClamp = clamp;
        Gles2Key key;
        gles2KeyFromState(&key, colourArray);
        // When the GL does the alpha test, the program leaves it out, so states that differ only
        // in alpha function share one program.
        if (gles2GlTestsAlpha) key.alphaFunc = 0;
        keySerial = glsFixedSerial();
        // The serial also moves when the GL's state was read back: what it holds is news.
        heldAlpha.known = false;
        // A rebuilt key that matches the current program keeps both the program and its binding.
        // Otherwise the cache is searched linearly.
        if (!current || memcmp(&current->key, &key, sizeof key) != 0) {
            Program* found = nullptr;
            for (const std::unique_ptr<Program>& p : programs)
                if (memcmp(&p->key, &key, sizeof key) == 0) {
                    found = p.get();
                    break;
                }
            if (!found) {
                std::string log;
                found = makeProgram(key, &log);
                if (!found) {
                    fprintf(stderr, "%s: a generated program failed (%s)\n", brixCaption(),
                            log.c_str());
                    // With current null, the next call takes the rebuild path and tries the
                    // compile again.
                    current = nullptr;
                    return false;
                }
                programs.emplace_back(found);
            }
            current = found;
            currentBound = false;
        }
    }
    if (!currentBound) {
        brix_glUseProgram(current->name);
        currentBound = true;
    }
    sendUniforms(current);
    if (gles2GlTestsAlpha) {
        GLenum func;
        float ref;
        glsAlphaTestOf(&func, &ref);
        // The GL's test is on only when alpha test is enabled with a function other than
        // GL_ALWAYS.
        holdAlphaTest(glsIsEnabled(GL_ALPHA_TEST) && func != GL_ALWAYS, func, ref);
    }
    return true;
}

// To be called when other code has changed the current program, so the next use binds again and
// resends the alpha test.
void gles2ProgramUnbound() {
    currentBound = false;
    // Whoever made another program current may have left the GL's alpha test as it
    // pleased (the fixed backend, after a switch, sets it from the record).
    heldAlpha.known = false;
}

// Binds a caller's own program and turns the GL's alpha test off where the GL tests alpha. The
// next state draw rebinds its program.
void gles2UseOwnProgram(unsigned program) {
    brix_glUseProgram(program);
    currentBound = false;
    holdAlphaTest(false, GL_ALWAYS, 0.0f);
}

// Drops every cached Program object and resets the binding, key and alpha state, so the next draw
// builds a key and program from scratch.
void gles2ForgetPrograms() {
    programs.clear();
    current = nullptr;
    currentBound = false;
    keySerial = 0;
    heldAlpha.known = false;
}

int gles2ProgramCount() {
    return (int)programs.size();
}

// Compiles three keys that cover the generator and deletes each program, never touching the cache.
// On the first failure it writes the reason into why and returns false.
bool gles2ProbePrograms(char* why, int whySize) {
    // Every feature of the generator at least once: the combine functions, the three
    // kinds of coordinate generation, the three fogs and an alpha test.
    Gles2Key keys[3];
    memset(keys, 0, sizeof keys);
    static const int rgbFunctions[4][2] = {{GL_MODULATE, GL_MODULATE},
                                           {GL_INTERPOLATE_ARB, GL_INTERPOLATE_ARB},
                                           {GL_DOT3_RGB_ARB, GL_ADD_SIGNED_ARB},
                                           {GL_ADD, GL_REPLACE}};
    static const int gens[3] = {GL_OBJECT_LINEAR, GL_EYE_LINEAR, GL_SPHERE_MAP};
    static const int fogs[3] = {GL_LINEAR, GL_EXP, GL_EXP2};
    for (int k = 0; k < 3; k++) {
        for (int u = 0; u < 4; u++) {
            Gles2UnitKey& unit = keys[k].units[u];
            unit.texture2D = 1;
            // For example, unit 0 of key 1 uses MODULATE, the only non-combine environment; every
            // other unit combines.
            unit.envMode = (k == 1 && u == 0) ? GL_MODULATE : GL_COMBINE_ARB;
            // The index (u + k) % 4 rotates the function pairs. Unit 3 of key 0 gets ADD with
            // REPLACE, object-linear generation, projection and borders on both axes.
            unit.combineRgb = rgbFunctions[(u + k) % 4][0];
            unit.combineAlpha = rgbFunctions[(u + k) % 4][1];
            const int sources[6] = {GL_PREVIOUS_ARB, GL_TEXTURE, GL_PRIMARY_COLOR_ARB,
                                    GL_PREVIOUS_ARB, GL_TEXTURE, GL_CONSTANT_ARB};
            const int operands[6] = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
            memcpy(unit.source, sources, sizeof sources);
            memcpy(unit.operand, operands, sizeof operands);
            unit.genS = unit.genT = gens[(u + k) % 3];
            unit.projective = (u + k) & 1;
            unit.clampBorder = (u + k) % 4; // none, s, t, both
        }
        keys[k].fogMode = fogs[k];
        keys[k].alphaFunc = k == 0 ? GL_GREATER : 0;
        keys[k].normalize = k & 1;
        keys[k].colourArray = (k + 1) & 1;
    }
    for (const Gles2Key& key : keys) {
        std::string log;
        // The fault switch fails the probe too, with this message as its log.
        if (faultRequested()) log = "BRIX_RENDERER_FAULT=compile asks for a failure";
        GLuint p = faultRequested() ? 0 : gles2CompileProgram(key, gles2LiveDialect, &log);
        if (!p) {
            snprintf(why, (size_t)whySize, "a generated program does not compile: %s", log.c_str());
            return false;
        }
        brix_glDeleteProgram(p);
    }
    return true;
}
