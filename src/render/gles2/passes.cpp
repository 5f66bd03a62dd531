// Chains of full-picture passes drawn as one program: a glow level's taps (tint and
// squaring included) and the compose of the glow chain with an added layer over it. Each
// program repeats, in registers, what the passes it replaces do through the framebuffer:
// every pass's result is rounded to 8 bits and blended sums saturate, so the picture is
// the one the separate passes give, for one read of each texel instead of a read, a
// write and a blend per pass.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/backend.h"
#include "core/hooks.h"
#include "render/glstate.h"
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

bool gles2DrawFusedCompose(const FusedCompose& c) {
    if (c.first < 0 || c.first >= c.count || c.count > 16) return false;
    if (imageUnits < 0) {
        GLint n = 0;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &n);
        imageUnits = n;
    }
    int textures = c.count - c.first + (c.added ? 1 : 0);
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
    for (int i = 0; i < textures; i++) {
        const Texture* tex = i < levels ? c.levels[c.first + i] : c.added;
        glActiveTextureARB(GL_TEXTURE0_ARB + FIRST_OWN_UNIT + i);
        glBindTexture(GL_TEXTURE_2D, tex->glName);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB + glsActiveUnit());
    gles2UseOwnProgram(program);
    for (int i = 0; i < levels; i++) {
        const Texture* tex = c.levels[c.first + i];
        setVec2(program, "u_scale[" + num(i) + "]", tex->scaleS, tex->scaleT);
    }
    setVec4(program, "u_color", c.fade);
    setVec2(program, "u_quantum", 255.0f / 256.0f, 256.0f);
    setSizes(program, sampled, textures, axes);
    if (c.added) setVec4(program, "u_addedColor", c.addedLevel);
    drawQuad(c.added ? c.addedCoords : nullptr);
    return true;
}
