/*
 * Programs the fixed-function texture units through the gls layer. A unit's flag word, ORed with
 * the texture's own unitFlags, becomes its filters, wrap mode and coordinate generation. The bind
 * calls then enable units 0..3 and set combiners so each unit works on the result of the unit
 * before it. Every bind reloads that unit's texture matrix from the texture's scale factors, and
 * all of them end with unit 0 active except brixBindLayer, which leaves its own unit active.
 */
#include "render/texunit.h"

#include "render/frame.h"
#include "render/glstate.h"

// With these planes, object-linear generation gives s = x and t = z: an object vertex at (2, 5, 3)
// gets s = 2, t = 3.
float texGenPlaneS[4] = {1.0f, 0.0f, 0.0f, 0.0f};
float texGenPlaneT[4] = {0.0f, 0.0f, 1.0f, 0.0f};

static void setMinMagFilters(uint32_t f) {
    GLint minFilter, magFilter;
    // Nearest wins over the other filter bits: BRIX_TU_NEAREST | BRIX_TU_TRILINEAR still gives
    // GL_NEAREST_MIPMAP_NEAREST.
    if (f & BRIX_TU_NEAREST) {
        minFilter = (f & BRIX_TU_NO_MIPMAPS) ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        magFilter = GL_NEAREST;
    } else {
        // Without mipmaps the trilinear bit has no effect; with neither bit set the result is
        // GL_LINEAR_MIPMAP_NEAREST.
        if (f & BRIX_TU_NO_MIPMAPS)
            minFilter = GL_LINEAR;
        else if (f & BRIX_TU_TRILINEAR)
            minFilter = GL_LINEAR_MIPMAP_LINEAR;
        else
            minFilter = GL_LINEAR_MIPMAP_NEAREST;
        magFilter = GL_LINEAR;
    }
    glsTexParameter(GL_TEXTURE_MIN_FILTER, minFilter);
    glsTexParameter(GL_TEXTURE_MAG_FILTER, magFilter);
}

static void setTexGen(uint32_t f) {
    // The first bit set in the order sphere map, object linear, eye linear, environment decides
    // the mode; the environment bit also maps to sphere-map coordinates.
    GLint mode;
    if (f & BRIX_TU_SPHERE_MAP)
        mode = GL_SPHERE_MAP;
    else if (f & BRIX_TU_OBJECT_LINEAR)
        mode = GL_OBJECT_LINEAR;
    else if (f & BRIX_TU_EYE_LINEAR)
        mode = GL_EYE_LINEAR;
    else if (f & BRIX_TU_ENVIRONMENT)
        mode = GL_SPHERE_MAP;
    else {
        glsDisable(GL_TEXTURE_GEN_S);
        glsDisable(GL_TEXTURE_GEN_T);
        glsDisable(GL_TEXTURE_GEN_R);
        glsDisable(GL_TEXTURE_GEN_Q);
        return;
    }
    glsEnable(GL_TEXTURE_GEN_S);
    glsEnable(GL_TEXTURE_GEN_T);
    // Only s and t are ever generated; r and q are always switched off.
    glsDisable(GL_TEXTURE_GEN_R);
    glsDisable(GL_TEXTURE_GEN_Q);
    glsTexGenMode(GL_S, mode);
    glsTexGenMode(GL_T, mode);
    if (mode == GL_OBJECT_LINEAR) {
        // Passed at every bind, so a scene's change of plane shows at its next bind.
        glsObjectPlane(GL_S, texGenPlaneS);
        glsObjectPlane(GL_T, texGenPlaneT);
    }
}

void brixSetTextureUnitMode(uint32_t flags) {
    // The mask keeps the six low bits plus the trilinear and environment bits, so combine bits
    // such as BRIX_COMBINE_ADD (0x400) passed in the same word are dropped.
    uint32_t f = flags & textureUnitFlagMask;
    setMinMagFilters(f);
    // Where the GL has no GL_CLAMP (WebGL) the record sends GL_CLAMP_TO_EDGE and the
    // programs draw the border themselves.
    GLint wrap = (f & BRIX_TU_CLAMP) ? GL_CLAMP : GL_REPEAT;
    glsTexParameter(GL_TEXTURE_WRAP_S, wrap);
    glsTexParameter(GL_TEXTURE_WRAP_T, wrap);
    setTexGen(f);
}

// Identity, then the texture's used-area factors, so 0..1 spans the picture.
static void loadTextureMatrix(const Texture* tex) {
    // Acts on the active unit's texture matrix and always returns to modelview, whatever mode was
    // current before.
    glsMatrixMode(GLS_TEXTURE);
    glsLoadIdentity();
    glsScale(tex->scaleS, tex->scaleT, tex->scaleR);
    glsMatrixMode(GLS_MODELVIEW);
}

static void setEnvColorWhite() {
    glsTexEnvColor(&colorWhite.r);
}

static void bindOnActiveUnit(const Texture* tex, uint32_t flags) {
    glsEnable(GL_TEXTURE_2D);
    // The texture is bound before the unit mode is set, so the filter and wrap parameters land on
    // this texture object.
    glsBindTexture(tex->glName);
    // The texture's own bits are ORed in, so a texture made with BRIX_TU_NO_MIPMAPS minifies
    // without mipmaps whatever the caller passes.
    brixSetTextureUnitMode(flags | tex->unitFlags);
}

static GLint combineRgbFunction(uint32_t combine) {
    // Add is tested first: BRIX_COMBINE_ADD | BRIX_COMBINE_MODULATE (0x1400) gives GL_ADD, and
    // BRIX_COMBINE_REPLACE, which has none of these bits, gives GL_REPLACE.
    if (combine & BRIX_COMBINE_ADD) return GL_ADD;
    if (combine & BRIX_COMBINE_MODULATE) return GL_MODULATE;
    if (combine & BRIX_COMBINE_ADD_SIGNED) return GL_ADD_SIGNED_ARB;
    if (combine & BRIX_COMBINE_INTERPOLATE) return GL_INTERPOLATE_ARB;
    if (combine & BRIX_COMBINE_DOT3) return GL_DOT3_RGB_ARB;
    return GL_REPLACE;
}

// The alpha column: interpolate only for the pair, DOT3 keeps the previous alpha.
static GLint combineAlphaFunction(uint32_t combine, bool interpolate) {
    if (combine & BRIX_COMBINE_ADD) return GL_ADD;
    if (combine & BRIX_COMBINE_MODULATE) return GL_MODULATE;
    if (combine & BRIX_COMBINE_ADD_SIGNED) return GL_ADD_SIGNED_ARB;
    if (interpolate && (combine & BRIX_COMBINE_INTERPOLATE)) return GL_INTERPOLATE_ARB;
    // GL_REPLACE on argument 0, which combineWithPrevious sets to the previous unit, keeps that
    // unit's alpha; DOT3 and a disallowed interpolation end here.
    return GL_REPLACE;
}

// Argument 0 is the previous unit's result, argument 1 this unit's texture, both as is.
static void combineWithPrevious() {
    glsTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glsTexEnv(GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glsTexEnv(GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glsTexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glsTexEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glsTexEnv(GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
    glsTexEnv(GL_SOURCE1_ALPHA_ARB, GL_TEXTURE);
    glsTexEnv(GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glsTexEnv(GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

// The third argument of an interpolation: the vertex colour's alpha.
static void interpolateByVertexAlpha() {
    // The combiner then gives previous x a + texture x (1 - a) for vertex alpha a: with a = 0.25,
    // a quarter of the previous result and three quarters of the texture.
    glsTexEnv(GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glsTexEnv(GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
    glsTexEnv(GL_SOURCE2_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
    glsTexEnv(GL_OPERAND2_ALPHA_ARB, GL_SRC_ALPHA);
}

// Unit 0 of the combiner set-ups: texture times vertex colour.
static void modulateByVertexColor() {
    glsTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glsTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
    glsTexEnv(GL_COMBINE_ALPHA_ARB, GL_MODULATE);
    glsTexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glsTexEnv(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glsTexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glsTexEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glsTexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glsTexEnv(GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
    glsTexEnv(GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glsTexEnv(GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

void brixBindTexture(const Texture* tex, uint32_t flags) {
    // Units 3 to 1 lose only their 2D target; their combiner and generation settings stay as they
    // were.
    for (int unit = 3; unit >= 1; unit--) {
        glsActiveTexture(unit);
        glsDisable(GL_TEXTURE_2D);
    }
    glsActiveTexture(0);
    glsDisable(GL_TEXTURE_1D);
    bindOnActiveUnit(tex, flags);
    glsTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    setEnvColorWhite();
    loadTextureMatrix(tex);
}

void brixBindTexturePair(const Texture* base, uint32_t baseFlags, const Texture* second,
                         uint32_t secondFlags, uint32_t combine) {
    glsActiveTexture(3);
    glsDisable(GL_TEXTURE_2D);
    glsActiveTexture(2);
    glsDisable(GL_TEXTURE_2D);

    glsActiveTexture(0);
    bindOnActiveUnit(base, baseFlags);
    setEnvColorWhite();
    if (combine & BRIX_COMBINE_INTERPOLATE) {
        // Unit 0 passes the texture untinted: the vertex alpha is unit 1's blend factor.
        glsTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glsTexEnv(GL_COMBINE_RGB_ARB, GL_REPLACE);
        glsTexEnv(GL_COMBINE_ALPHA_ARB, GL_REPLACE);
        glsTexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
        glsTexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        glsTexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
        glsTexEnv(GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    } else {
        modulateByVertexColor();
    }

    glsActiveTexture(1);
    bindOnActiveUnit(second, secondFlags);
    setEnvColorWhite();
    combineWithPrevious();
    glsTexEnv(GL_COMBINE_RGB_ARB, combineRgbFunction(combine));
    glsTexEnv(GL_COMBINE_ALPHA_ARB, combineAlphaFunction(combine, true));
    // Only the RGB function decides whether the third argument is set: BRIX_COMBINE_ADD |
    // BRIX_COMBINE_INTERPOLATE gives GL_ADD on both columns and sets no third argument.
    if (combineRgbFunction(combine) == GL_INTERPOLATE_ARB) interpolateByVertexAlpha();

    // Each matrix is loaded while its own unit is active: unit 1's first, then unit 0's, which
    // also leaves unit 0 active.
    loadTextureMatrix(second);
    glsActiveTexture(0);
    loadTextureMatrix(base);
}

void brixBindLayer(unsigned unit, const Texture* tex, uint32_t flags, uint32_t rgbCombine,
                   uint32_t alphaCombine) {
    // Units are numbered from BRIX_TEXTURE0 as they always were; no other unit exists.
    unsigned index = unit - BRIX_TEXTURE0;
    // BRIX_TEXTURE0 + 4 or above, or any number below BRIX_TEXTURE0, returns before any unit is
    // touched.
    if (unit < BRIX_TEXTURE0 || index > 3) return;
    glsActiveTexture((int)index);
    bindOnActiveUnit(tex, flags);
    setEnvColorWhite();
    combineWithPrevious();
    GLint rgbFunction = combineRgbFunction(rgbCombine);
    glsTexEnv(GL_COMBINE_RGB_ARB, rgbFunction);
    if (rgbFunction == GL_INTERPOLATE_ARB) {
        glsTexEnv(GL_COMBINE_ALPHA_ARB, GL_INTERPOLATE_ARB);
        interpolateByVertexAlpha();
    }
    // The alpha word always has the last say, even over an interpolation set just above.
    glsTexEnv(GL_COMBINE_ALPHA_ARB, combineAlphaFunction(alphaCombine, false));
    loadTextureMatrix(tex);
}

void brixBindLayers(const Texture* base, uint32_t baseFlags, const Texture* layer1, uint32_t flags1,
                    const Texture* layer2, uint32_t flags2, const Texture* layer3, uint32_t flags3,
                    uint32_t combine1, uint32_t combine2, uint32_t combine3) {
    // Each layer gets one combine word for both its RGB and alpha columns.
    glsActiveTexture(0);
    bindOnActiveUnit(base, baseFlags);
    setEnvColorWhite();
    modulateByVertexColor();
    loadTextureMatrix(base);

    // A null layer leaves its unit exactly as it was.
    if (layer1) brixBindLayer(BRIX_TEXTURE0 + 1, layer1, flags1, combine1, combine1);
    if (layer2) brixBindLayer(BRIX_TEXTURE0 + 2, layer2, flags2, combine2, combine2);
    if (layer3) brixBindLayer(BRIX_TEXTURE0 + 3, layer3, flags3, combine3, combine3);
    // brixBindLayer leaves its own unit active, so unit 0 is made active again.
    glsActiveTexture(0);
}
