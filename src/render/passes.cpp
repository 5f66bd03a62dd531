#include "render/passes.h"

#include <cmath>

#include "render/frame.h"
#include "render/gl.h"
#include "render/texunit.h"
#include "core/math.h"

void brixCopyToTexture(const Texture* tex) {
    brixBindTexture(tex, 0);
    // Always from the lower-left corner: where the viewport lies while tex is the target.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, (int)(tex->width * tex->scaleS),
                        (int)(tex->height * tex->scaleT));
}

void brixDrawZoomQuad(const Texture* tex, float level, float sx, float sy, float sz,
                      uint32_t flags) {
    brixPushState();
    brixBegin2D(flags);
    brixBindTexture(tex, flags | BRIX_TU_CLAMP);
    glColor4f(level, level, level, level);
    glScalef(sx, sy, sz);
    // 1.5 times the viewport with the texture coordinates extended to match: at scale 1 the
    // used area lands exactly on the viewport, and down to 2/3 the quad still covers it.
    glBegin(GL_POLYGON);
    glTexCoord2f(-0.25f, -0.25f);
    glVertex2f(-1.5f, -1.5f);
    glTexCoord2f(1.25f, -0.25f);
    glVertex2f(1.5f, -1.5f);
    glTexCoord2f(1.25f, 1.25f);
    glVertex2f(1.5f, 1.5f);
    glTexCoord2f(-0.25f, 1.25f);
    glVertex2f(-1.5f, 1.5f);
    glEnd();
    brixPopState();
}

void brixComposeTargetChain(const TextureArray* chain, float start, uint32_t flags) {
    float s = brixSaturate(start);
    int first = (int)(s * chain->count);
    float fade = (float)(1.0 - fmod(s * chain->count, 1.0));

    brixPushState();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    brixSetOrtho2D();
    for (int i = first; i < chain->count; i++) {
        brixBindTexture(&chain->levels[i], BRIX_TU_CLAMP);
        if (flags & BRIX_RF_BLEND_SCREEN)
            brixSetRenderFlags(flags | BRIX_RF_BLEND_SCREEN | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
        else
            brixSetRenderFlags(flags | BRIX_RF_BLEND_ADD | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
        float weight = (i == first) ? fade : 1.0f;
        glColor4f(weight, weight, weight, weight);
        glBegin(GL_POLYGON);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(1.0f, -1.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    }
    brixPopState();
}
