#include "render/texunit.h"

#include "render/frame.h"

float texGenPlaneS[4] = {1.0f, 0.0f, 0.0f, 0.0f};
float texGenPlaneT[4] = {0.0f, 0.0f, 1.0f, 0.0f};

static void setMinMagFilters(uint32_t f) {
    GLint minFilter, magFilter;
    if (f & BRIX_TU_NEAREST) {
        minFilter = (f & BRIX_TU_NO_MIPMAPS) ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        magFilter = GL_NEAREST;
    } else {
        if (f & BRIX_TU_NO_MIPMAPS)
            minFilter = GL_LINEAR;
        else if (f & BRIX_TU_TRILINEAR)
            minFilter = GL_LINEAR_MIPMAP_LINEAR;
        else
            minFilter = GL_LINEAR_MIPMAP_NEAREST;
        magFilter = GL_LINEAR;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

static void setTexGen(uint32_t f) {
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
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        return;
    }
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
    if (mode == GL_OBJECT_LINEAR) {
        // Passed at every bind, so a scene's change of plane shows at its next bind.
        glTexGenfv(GL_S, GL_OBJECT_PLANE, texGenPlaneS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, texGenPlaneT);
    }
}

void brixSetTextureUnitMode(uint32_t flags) {
    uint32_t f = flags & textureUnitFlagMask;
    setMinMagFilters(f);
    GLint wrap = (f & BRIX_TU_CLAMP) ? GL_CLAMP : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    setTexGen(f);
}

// Identity, then the texture's used-area factors, so 0..1 spans the picture.
static void loadTextureMatrix(const Texture* tex) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(tex->scaleS, tex->scaleT, tex->scaleR);
    glMatrixMode(GL_MODELVIEW);
}

static void setEnvColorWhite() {
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &colorWhite.r);
}

static void bindOnActiveUnit(const Texture* tex, uint32_t flags) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->glName);
    brixSetTextureUnitMode(flags | tex->unitFlags);
}

static GLint combineRgbFunction(uint32_t combine) {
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
    return GL_REPLACE;
}

// Argument 0 is the previous unit's result, argument 1 this unit's texture, both as is.
static void combineWithPrevious() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

// The third argument of an interpolation: the vertex colour's alpha.
static void interpolateByVertexAlpha() {
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA_ARB, GL_SRC_ALPHA);
}

// Unit 0 of the combiner set-ups: texture times vertex colour.
static void modulateByVertexColor() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

void brixBindTexture(const Texture* tex, uint32_t flags) {
    for (GLenum unit = GL_TEXTURE3_ARB; unit >= GL_TEXTURE1_ARB; unit--) {
        glActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_1D);
    bindOnActiveUnit(tex, flags);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    setEnvColorWhite();
    loadTextureMatrix(tex);
}

void brixBindTexturePair(const Texture* base, uint32_t baseFlags, const Texture* second,
                         uint32_t secondFlags, uint32_t combine) {
    glActiveTextureARB(GL_TEXTURE3_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glDisable(GL_TEXTURE_2D);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    bindOnActiveUnit(base, baseFlags);
    setEnvColorWhite();
    if (combine & BRIX_COMBINE_INTERPOLATE) {
        // Unit 0 passes the texture untinted: the vertex alpha is unit 1's blend factor.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    } else {
        modulateByVertexColor();
    }

    glActiveTextureARB(GL_TEXTURE1_ARB);
    bindOnActiveUnit(second, secondFlags);
    setEnvColorWhite();
    combineWithPrevious();
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, combineRgbFunction(combine));
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, combineAlphaFunction(combine, true));
    if (combineRgbFunction(combine) == GL_INTERPOLATE_ARB) interpolateByVertexAlpha();

    loadTextureMatrix(second);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    loadTextureMatrix(base);
}

void brixBindLayer(GLenum unit, const Texture* tex, uint32_t flags, uint32_t rgbCombine,
                   uint32_t alphaCombine) {
    glActiveTextureARB(unit);
    bindOnActiveUnit(tex, flags);
    setEnvColorWhite();
    combineWithPrevious();
    GLint rgbFunction = combineRgbFunction(rgbCombine);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, rgbFunction);
    if (rgbFunction == GL_INTERPOLATE_ARB) {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_INTERPOLATE_ARB);
        interpolateByVertexAlpha();
    }
    // The alpha word always has the last say, even over an interpolation set just above.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, combineAlphaFunction(alphaCombine, false));
    loadTextureMatrix(tex);
}

void brixBindLayers(const Texture* base, uint32_t baseFlags, const Texture* layer1, uint32_t flags1,
                    const Texture* layer2, uint32_t flags2, const Texture* layer3, uint32_t flags3,
                    uint32_t combine1, uint32_t combine2, uint32_t combine3) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    bindOnActiveUnit(base, baseFlags);
    setEnvColorWhite();
    modulateByVertexColor();
    loadTextureMatrix(base);

    // A null layer leaves its unit exactly as it was.
    if (layer1) brixBindLayer(GL_TEXTURE1_ARB, layer1, flags1, combine1, combine1);
    if (layer2) brixBindLayer(GL_TEXTURE2_ARB, layer2, flags2, combine2, combine2);
    if (layer3) brixBindLayer(GL_TEXTURE3_ARB, layer3, flags3, combine3, combine3);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}
