// Chains of full-picture passes drawn as one program: a glow level's taps (tint and
// squaring included) and the compose of the glow chain with an added layer over it. Each
// program repeats, in registers, what the passes it replaces do through the framebuffer:
// every pass's result is rounded to 8 bits and blended sums saturate, so the picture is
// the one the separate passes give, for one read of each texel instead of a read, a
// write and a blend per pass.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/backend.h"
#include "core/hooks.h"
#include "render/glext.h"
#include "render/glstate.h"
#include "render/passes.h"
#include "render/gles2/gl2.h"
#include "render/gles2/programs.h"
#include "render/texture.h"

namespace {

// Units from here on are the compose's own: the record keeps units 0 to 3.
const int FIRST_OWN_UNIT = 4;

struct PassProgram {
    std::string key;
    GLuint name;
    bool failed;
};
std::vector<PassProgram> programs;
int imageUnits = -1; // texture units a fragment program may read, once per context

// The glow's sum beyond the compose's first level, kept between frames: its texture and
// framebuffer are remade only when the picture's size changes.
struct SumTarget {
    GLuint texture, framebuffer;
    int width, height;
    bool failed;
};
SumTarget sumTarget;

// How an 8-bit colour buffer stores a fragment, as Mesa's software rasterizer does it:
// clamped, scaled by 255/256 and rounded to the nearest 1/256 (ties to even), the
// result's lowest bits read as the level (a GPU rounds x 255 to the nearest level, which
// differs from this by a level at most, and rarely). The factors are uniforms, so that no
// compiler folds them into one rounding.
const char* const quantize = "uniform vec2 u_quantum;\n"
                             "vec4 q(vec4 x) {\n"
                             "    vec4 z = clamp(x, 0.0, 1.0) * u_quantum.x * u_quantum.y;\n"
                             "    vec4 r = floor(z + 0.5);\n"
                             "    r -= vec4(equal(r - z, vec4(0.5))) * mod(r, 2.0);\n"
                             "    return r / 255.0;\n"
                             "}\n";

std::string num(int i) {
    char b[16];
    snprintf(b, sizeof b, "%d", i);
    return b;
}

// Compiled once per key and kept; a failure is remembered, so it is reported once.
GLuint programFor(const std::string& key, const std::string& vertex, const std::string& fragment,
                  int samplers, int firstUnit) {
    for (const PassProgram& p : programs)
        if (p.key == key) return p.failed ? 0 : p.name;
    std::string log;
    GLuint name = gles2CompileBodies(vertex, fragment, gles2LiveDialect, &log);
    if (!name)
        fprintf(stderr,
                "%s: warning: a fused pass program failed, drawing the passes one by one (%s)\n",
                brixCaption(), log.c_str());
    else {
        brix_glUseProgram(name);
        for (int i = 0; i < samplers; i++) {
            GLint at = brix_glGetUniformLocation(name, ("u_pass" + num(i)).c_str());
            if (at >= 0) brix_glUniform1i(at, firstUnit + i);
        }
    }
    programs.push_back({key, name, name == 0});
    return name;
}

// The viewport's quad as the fixed pipeline cuts a polygon (1 2 0, 2 3 0), so the
// coordinates interpolate as they did: x, y, then 0..1 across, then the added layer's.
void drawQuad(const float added[4][2]) {
    static const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
    static const int order[6] = {1, 2, 0, 2, 3, 0};
    float v[6 * 6];
    for (int i = 0; i < 6; i++) {
        memcpy(&v[6 * i], corners[order[i]], 4 * sizeof(float));
        v[6 * i + 4] = added ? added[order[i]][0] : 0.0f;
        v[6 * i + 5] = added ? added[order[i]][1] : 0.0f;
    }
    gles2DrawOwnTriangles(v, 6, 6);
}

void setVec2(GLuint program, const std::string& uniform, float x, float y) {
    const float v[2] = {x, y};
    GLint at = brix_glGetUniformLocation(program, uniform.c_str());
    if (at >= 0) brix_glUniform2fv(at, 1, v);
}

// The fetch functions of a program's samplers, fetch0..: GL_CLAMP's border drawn where
// the record has the GL clamp to the edge instead (u_size<i>, the texture's size, tells
// where the edge is).
std::string fetchFunctions(const Texture* const* textures, int count, unsigned* axes) {
    std::string s;
    for (int i = 0; i < count; i++) {
        axes[i] = glsClampBorderAxes(textures[i]->glName);
        if (axes[i]) s += "uniform vec2 u_size" + num(i) + ";\n";
        s += gles2ClampedFetch("fetch" + num(i), "u_pass" + num(i), "u_size" + num(i), axes[i]);
    }
    return s;
}

// The key's part for the borders: one digit a sampler.
std::string axesKey(const unsigned* axes, int count) {
    std::string s = " border ";
    for (int i = 0; i < count; i++)
        s += num((int)axes[i]);
    return s;
}

void setSizes(GLuint program, const Texture* const* textures, int count, const unsigned* axes) {
    for (int i = 0; i < count; i++)
        if (axes[i])
            setVec2(program, "u_size" + num(i), (float)textures[i]->width,
                    (float)textures[i]->height);
}

void setVec4(GLuint program, const char* uniform, float x) {
    const float v[4] = {x, x, x, x};
    GLint at = brix_glGetUniformLocation(program, uniform);
    if (at >= 0) brix_glUniform4fv(at, 1, v);
}

} // namespace

void gles2ForgetPasses() {
    programs.clear();
    sumTarget = SumTarget{};
    imageUnits = -1;
}

bool gles2DrawFusedTaps(const FusedTaps& t) {
    // Each tap's coordinates are computed per vertex and interpolated, as the fixed
    // pipeline does with the shifted quads: two taps a varying, ES 2 guarantees eight.
    int pairs = (t.taps + 1) / 2;
    if (t.taps < 1 || pairs * (t.tint ? 2 : 1) > 8 || t.factors < 1 || t.factors > 16) return false;
    // The taps as drawn one by one: the colour times the source (times the tint), each
    // clamped and rounded as it is written, summed with saturation. Then the squaring
    // passes: up to four factors through the combiners, each further one by blending.
    const Texture* textures[2] = {t.source, t.tint};
    unsigned axes[2];
    std::string fetch = fetchFunctions(textures, t.tint ? 2 : 1, axes);
    std::string key = "taps " + num(t.taps) + (t.tint ? " tint " : " ") + num(t.factors) +
                      axesKey(axes, t.tint ? 2 : 1);
    std::string varyings;
    for (int k = 0; k < pairs; k++) {
        varyings += "varying vec4 v_tap" + num(k) + ";\n";
        if (t.tint) varyings += "varying vec4 v_tint" + num(k) + ";\n";
    }
    std::string v = "attribute vec4 a_position;\nattribute vec4 a_texCoord0;\n"
                    "uniform vec2 u_scale0;\nuniform vec2 u_scale1;\nuniform vec2 u_offset[" +
                    num(t.taps) + "];\n" + varyings +
                    "void main() {\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n";
    for (int j = 0; j < t.taps; j++) {
        std::string part = num(j / 2) + (j % 2 ? ".zw" : ".xy");
        std::string at = "(a_texCoord0.xy + u_offset[" + num(j) + "])";
        v += "    v_tap" + part + " = " + at + " * u_scale0;\n";
        if (t.tint) v += "    v_tint" + part + " = " + at + " * u_scale1;\n";
    }
    v += "}\n";
    std::string f = "uniform sampler2D u_pass0;\nuniform sampler2D u_pass1;\n"
                    "uniform vec4 u_color;\n" +
                    varyings + quantize + fetch +
                    "void main() {\n    vec4 sum = vec4(0.0);\n    vec4 c;\n";
    for (int j = 0; j < t.taps; j++) {
        std::string part = num(j / 2) + (j % 2 ? ".zw" : ".xy");
        f += "    c = clamp(u_color * fetch0(v_tap" + part + "), 0.0, 1.0);\n";
        if (t.tint) f += "    c = clamp(c * fetch1(v_tint" + part + "), 0.0, 1.0);\n";
        f += "    sum = min(sum + q(c), 1.0);\n";
    }
    if (t.factors > 1) {
        int first = t.factors < 4 ? t.factors : 4;
        f += "    vec4 p = sum;\n";
        for (int n = 1; n < first; n++)
            f += "    p = p * sum;\n";
        f += "    p = q(p);\n";
        for (int n = first; n < t.factors; n++)
            f += "    p = q(p * sum);\n";
        f += "    sum = p;\n";
    }
    f += "    gl_FragColor = sum;\n}\n";
    GLuint program = programFor(key, v, f, 2, 0);
    if (!program) return false;
    gles2UseOwnProgram(program);
    setVec2(program, "u_scale0", t.source->scaleS, t.source->scaleT);
    if (t.tint) setVec2(program, "u_scale1", t.tint->scaleS, t.tint->scaleT);
    setVec4(program, "u_color", t.weight);
    setVec2(program, "u_quantum", 255.0f / 256.0f, 256.0f);
    setSizes(program, textures, t.tint ? 2 : 1, axes);
    for (int j = 0; j < t.taps; j++)
        setVec2(program, "u_offset[" + num(j) + "]", t.offsets[j][0], t.offsets[j][1]);
    drawQuad(nullptr);
    return true;
}

namespace {

bool sumTargetOfSize(int width, int height) {
    if (sumTarget.width == width && sumTarget.height == height)
        return sumTarget.framebuffer && !sumTarget.failed;
    if (!brixRenderToTextureAvailable()) return false;
    if (!sumTarget.texture) glGenTextures(1, &sumTarget.texture);
    glActiveTextureARB(GL_TEXTURE0_ARB + FIRST_OWN_UNIT);
    glBindTexture(GL_TEXTURE_2D, sumTarget.texture);
    // Sized to what the compose reads, so not a power of two: edge clamping and no
    // mipmaps, which every GL with programs draws from.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glActiveTextureARB(GL_TEXTURE0_ARB + glsActiveUnit());
    GLuint outer = glsBoundFramebuffer();
    if (!sumTarget.framebuffer) glGenFramebuffersEXT(1, &sumTarget.framebuffer);
    glsBindFramebuffer(sumTarget.framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              sumTarget.texture, 0);
    sumTarget.failed =
        glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT;
    glsBindFramebuffer(outer);
    sumTarget.width = width;
    sumTarget.height = height;
    return !sumTarget.failed;
}

void bindOwn(int unit, GLuint name) {
    glActiveTextureARB(GL_TEXTURE0_ARB + FIRST_OWN_UNIT + unit);
    glBindTexture(GL_TEXTURE_2D, name);
}

// Levels 1 to levels - 1 of the compose, read at uv, as its passes sum them: levels 1 to 3
// join the first level's pass (its saturation is left to the compose); each group of four
// after them is a pass of its own, rounded as it is written.
void appendGroups(std::string& f, int levels) {
    for (int i = 1; i < levels; i++) {
        std::string k = num(i - 1);
        std::string read = "fetch" + k + "(uv * u_scale[" + k + "])";
        if (i == 1 || i % 4 == 0)
            f += "    c = " + read + ";\n";
        else
            f += "    c = c + " + read + ";\n";
        if (i % 4 == 3 || i == levels - 1)
            f += i < 4 ? "    sum = c;\n" : "    sum = sum + q(clamp(c, 0.0, 1.0));\n";
    }
}

// Every level after the compose's first summed at the centres of the next level's texels,
// one texel more on every side, into the sum target: what the compose adds to the first
// level, for the cost of a quarter of the picture. The next level's own texels come out
// exact; the smaller levels' bilinear ramps are sampled at twice their resolution and
// interpolated again, which moves a pixel by a fraction of a level where a ramp bends.
// Rounding each further group to 8 bits there rounds it as its pass would: q(x + k/255)
// is q(x) + k/255.
bool drawGlowSum(const FusedCompose& c, int levels) {
    const Texture* next = c.levels[c.first + 1];
    float usedS = next->width * next->scaleS, usedT = next->height * next->scaleT;
    int width = (int)ceilf(usedS) + 2, height = (int)ceilf(usedT) + 2;
    if (!sumTargetOfSize(width, height)) return false;
    int summed = levels - 1;
    const Texture* sampled[16];
    for (int i = 0; i < summed; i++)
        sampled[i] = c.levels[c.first + 1 + i];
    unsigned axes[16];
    std::string fetch = fetchFunctions(sampled, summed, axes);
    std::string key = "glow sum " + num(summed) + axesKey(axes, summed);
    std::string v = "attribute vec4 a_position;\nattribute vec4 a_texCoord0;\n"
                    "uniform vec2 u_start;\nuniform vec2 u_span;\nvarying vec2 v_uv;\n"
                    "void main() {\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n"
                    "    v_uv = a_texCoord0.xy * u_span + u_start;\n}\n";
    std::string f;
    for (int i = 0; i < summed; i++)
        f += "uniform sampler2D u_pass" + num(i) + ";\n";
    f += "uniform vec2 u_scale[" + num(summed) +
         "];\nuniform vec2 u_used;\nuniform vec2 u_extent;\nvarying vec2 v_uv;\n" + quantize +
         fetch + "vec4 sumAt(vec2 uv) {\n    vec4 sum;\n    vec4 c;\n";
    appendGroups(f, levels);
    f += "    return sum;\n}\n";
    GLuint inner = programFor(key, v,
                              f + "void main() {\n    gl_FragColor = clamp(sumAt(v_uv), 0.0, "
                                  "1.0);\n}\n",
                              summed, FIRST_OWN_UNIT);
    // A texel beyond the levels' edge holds what the compose's outermost pixels need from
    // it, extrapolated from two points inside: the GL clamps the coordinates out there,
    // which would put half the edge texel where the compose reads the border. A program
    // of its own, drawn over the edge texels only: four sums a texel.
    GLuint edge = programFor(
        key + " edge", v,
        f + "void main() {\n"
            "    vec2 x = v_uv * u_used;\n"
            "    vec2 d = vec2(lessThan(x, vec2(0.0))) - vec2(greaterThan(x, u_extent));\n"
            "    vec2 a = v_uv + 0.75 * d / u_used, b = v_uv + d / u_used;\n"
            "    vec2 wa = 1.0 + 3.0 * abs(d), wb = -3.0 * abs(d);\n"
            "    vec4 s = wa.x * wa.y * sumAt(a) + wb.x * wa.y * sumAt(vec2(b.x, a.y)) +\n"
            "             wa.x * wb.y * sumAt(vec2(a.x, b.y)) + wb.x * wb.y * sumAt(b);\n"
            "    gl_FragColor = clamp(s, 0.0, 1.0);\n}\n",
        summed, FIRST_OWN_UNIT);
    if (!inner || !edge) return false;

    GLuint outer = glsBoundFramebuffer();
    int viewport[4];
    glsViewportOf(viewport);
    bool scissor = glsIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glsDisable(GL_SCISSOR_TEST);
    glsBindFramebuffer(sumTarget.framebuffer);
    for (int i = 0; i < summed; i++)
        bindOwn(i, sampled[i]->glName);
    glActiveTextureARB(GL_TEXTURE0_ARB + glsActiveUnit());
    // The whole target, then the first column and row over it, and the last ones where
    // they lie beyond the levels' edge.
    const bool right = width - 2 >= next->width, top = height - 2 >= next->height;
    const int areas[5][4] = {{0, 0, width, height},
                             {0, 0, 1, height},
                             {0, 0, width, 1},
                             {width - 1, 0, right ? 1 : 0, height},
                             {0, height - 1, width, top ? 1 : 0}};
    for (int k = 0; k < 5; k++) {
        const int* r = areas[k];
        if (r[2] <= 0 || r[3] <= 0) continue;
        GLuint program = k == 0 ? inner : edge;
        gles2UseOwnProgram(program);
        glsViewport(r[0], r[1], r[2], r[3]);
        // Target texel j holds the next level's texel j - 1: the viewport's span in that
        // level's texels, in the compose's 0..1 coordinates.
        setVec2(program, "u_start", (r[0] - 1) / usedS, (r[1] - 1) / usedT);
        setVec2(program, "u_span", r[2] / usedS, r[3] / usedT);
        setVec2(program, "u_used", usedS, usedT);
        setVec2(program, "u_extent", (float)next->width, (float)next->height);
        for (int i = 0; i < summed; i++)
            setVec2(program, "u_scale[" + num(i) + "]", sampled[i]->scaleS, sampled[i]->scaleT);
        setVec2(program, "u_quantum", 255.0f / 256.0f, 256.0f);
        setSizes(program, sampled, summed, axes);
        drawQuad(nullptr);
    }
    glsBindFramebuffer(outer);
    glsViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissor) glsEnable(GL_SCISSOR_TEST);
    return true;
}

// The uniforms every compose program has, then its quad: the fade, the rounding, the
// samplers' border sizes and the added layer's level.
void drawCompose(GLuint program, const FusedCompose& c, const Texture* const* sampled, int count,
                 const unsigned* axes) {
    setVec4(program, "u_color", c.fade);
    setVec2(program, "u_quantum", 255.0f / 256.0f, 256.0f);
    setSizes(program, sampled, count, axes);
    if (c.added) setVec4(program, "u_addedColor", c.addedLevel);
    drawQuad(c.added ? c.addedCoords : nullptr);
}

// The compose over the glow sum: the first level weighted by the fade, the sum bilinearly
// read back at the picture's pixels, rounded as the first pass writes; the added layer
// after it, as its own pass.
bool composeOverSum(const FusedCompose& c) {
    const Texture* next = c.levels[c.first + 1];
    float usedS = next->width * next->scaleS, usedT = next->height * next->scaleT;
    const Texture* sampled[2] = {c.levels[c.first], c.added};
    int count = c.added ? 2 : 1;
    unsigned axes[2];
    std::string fetch = fetchFunctions(sampled, count, axes);
    std::string key = std::string("compose over sum") + (c.added ? " added" : "") +
                      (c.overFirst ? " over first" : "") + axesKey(axes, count);
    std::string varyings = "varying vec2 v_level;\nvarying vec2 v_sum;\nvarying vec2 v_added;\n";
    std::string v = "attribute vec4 a_position;\nattribute vec4 a_texCoord0;\n"
                    "attribute vec4 a_texCoord1;\nuniform vec2 u_scale;\nuniform vec2 "
                    "u_sumScale;\nuniform vec2 u_sumOffset;\n" +
                    varyings +
                    "void main() {\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n"
                    "    v_level = a_texCoord0.xy * u_scale;\n"
                    "    v_sum = a_texCoord0.xy * u_sumScale + u_sumOffset;\n"
                    "    v_added = a_texCoord1.xy;\n}\n";
    std::string f = "uniform sampler2D u_pass0;\nuniform sampler2D u_pass1;\nuniform sampler2D "
                    "u_pass2;\nuniform vec4 u_color;\nuniform vec4 u_addedColor;\n" +
                    varyings + quantize + fetch;
    // Over the first level the sum is added by blending: the level is a whole number of
    // steps, so q(level + sum) is level + q(sum), and the blend saturates as min() does.
    f += c.overFirst ? "void main() {\n    vec4 sum = q(texture2D(u_pass2, v_sum));\n"
                     : "void main() {\n"
                       "    vec4 sum = q(u_color * fetch0(v_level) + texture2D(u_pass2, v_sum));\n";
    if (c.added) f += "    sum = min(sum + q(u_addedColor * fetch1(v_added)), 1.0);\n";
    f += "    gl_FragColor = sum;\n}\n";
    GLuint program = programFor(key, v, f, 3, FIRST_OWN_UNIT);
    if (!program) return false;
    bindOwn(0, sampled[0]->glName);
    if (c.added) bindOwn(1, c.added->glName);
    bindOwn(2, sumTarget.texture);
    glActiveTextureARB(GL_TEXTURE0_ARB + glsActiveUnit());
    if (c.overFirst) {
        glsEnable(GL_BLEND);
        glsBlendFunc(GL_ONE, GL_ONE);
    }
    gles2UseOwnProgram(program);
    setVec2(program, "u_scale", sampled[0]->scaleS, sampled[0]->scaleT);
    // The compose's 0..1 across the next level's used texels, one texel in.
    setVec2(program, "u_sumScale", usedS / sumTarget.width, usedT / sumTarget.height);
    setVec2(program, "u_sumOffset", 1.0f / sumTarget.width, 1.0f / sumTarget.height);
    drawCompose(program, c, sampled, count, axes);
    return true;
}

} // namespace

bool gles2DrawFusedCompose(const FusedCompose& c) {
    if (c.first < 0 || c.first >= c.count || c.count > 16) return false;
    if (imageUnits < 0) {
        GLint n = 0;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &n);
        imageUnits = n;
    }
    int textures = c.count - c.first + (c.added ? 1 : 0);
    // Three levels or more: the ones after the first summed at a quarter of the picture.
    if (brixResampleGlowSum && c.count - c.first >= 3 &&
        FIRST_OWN_UNIT + c.count - c.first - 1 <= imageUnits && FIRST_OWN_UNIT + 3 <= imageUnits &&
        drawGlowSum(c, c.count - c.first))
        return composeOverSum(c);
    if (FIRST_OWN_UNIT + textures > imageUnits) return false;
    // Four levels a pass as the combiners add them (the first weighted by the fade), the
    // first pass written, the others added with saturation; the added layer last, as a
    // further pass of its own.
    const Texture* sampled[17];
    for (int i = 0; i < textures; i++)
        sampled[i] = i < c.count - c.first ? c.levels[c.first + i] : c.added;
    unsigned axes[17];
    std::string fetch = fetchFunctions(sampled, textures, axes);
    std::string key =
        "compose " + num(c.count - c.first) + (c.added ? " added" : "") + axesKey(axes, textures);
    // Each level's coordinates computed per vertex and interpolated, as the fixed
    // pipeline does through the texture matrices: two levels a varying.
    int levels = c.count - c.first, pairs = (levels + 1) / 2;
    if (pairs + 1 > 8) return false;
    std::string varyings = "varying vec2 v_added;\n";
    for (int k = 0; k < pairs; k++)
        varyings += "varying vec4 v_level" + num(k) + ";\n";
    std::string v = "attribute vec4 a_position;\nattribute vec4 a_texCoord0;\n"
                    "attribute vec4 a_texCoord1;\nuniform vec2 u_scale[" +
                    num(levels) + "];\n" + varyings +
                    "void main() {\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n"
                    "    v_added = a_texCoord1.xy;\n";
    for (int i = 0; i < levels; i++)
        v += "    v_level" + num(i / 2) + (i % 2 ? ".zw" : ".xy") + " = a_texCoord0.xy * u_scale[" +
             num(i) + "];\n";
    v += "}\n";
    std::string f;
    for (int i = 0; i < textures; i++)
        f += "uniform sampler2D u_pass" + num(i) + ";\n";
    f += "uniform vec4 u_color;\nuniform vec4 u_addedColor;\n" + varyings + quantize + fetch;
    f += "void main() {\n    vec4 sum = vec4(0.0);\n    vec4 c;\n";
    for (int i = 0; i < levels; i++) {
        std::string read = "fetch" + num(i) + "(v_level" + num(i / 2) + (i % 2 ? ".zw)" : ".xy)");
        if (i == 0)
            f += "    c = clamp(u_color * " + read + ", 0.0, 1.0);\n";
        else if (i % 4 == 0)
            f += "    c = " + read + ";\n";
        else
            f += "    c = clamp(c + " + read + ", 0.0, 1.0);\n";
        if (i % 4 == 3 || i == levels - 1) f += "    sum = min(sum + q(c), 1.0);\n";
    }
    if (c.added)
        f += "    c = clamp(u_addedColor * fetch" + num(levels) +
             "(v_added), 0.0, 1.0);\n    sum = min(sum + q(c), 1.0);\n";
    f += "    gl_FragColor = sum;\n}\n";
    GLuint program = programFor(key, v, f, textures, FIRST_OWN_UNIT);
    if (!program) return false;
    for (int i = 0; i < textures; i++)
        bindOwn(i, sampled[i]->glName);
    glActiveTextureARB(GL_TEXTURE0_ARB + glsActiveUnit());
    gles2UseOwnProgram(program);
    for (int i = 0; i < levels; i++) {
        const Texture* tex = c.levels[c.first + i];
        setVec2(program, "u_scale[" + num(i) + "]", tex->scaleS, tex->scaleT);
    }
    drawCompose(program, c, sampled, textures, axes);
    return true;
}
