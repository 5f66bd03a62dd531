// The show's frame. Everything follows from the music position read at its start: there
// is no frame counter and no stored scene state, so seeking jumps straight to the picture.
#include "show/timeline.h"

#include "core/settings.h"
#include "audio/music.h"
#include "render/frame.h"
#include "render/immediate.h"
#include "render/state.h"
#include "render/passes.h"
#include "render/texunit.h"
#include "show/content.h"
#include "show/overlays.h"
#include "show/scenes.h"
#include "core/math.h"

SceneFunction showSceneAt(float showTime, int band2Beats, float* localTime) {
    if (showTime < showSections.middle) {
        *localTime = showTime;
        return sceneTwisthead;
    }
    if (showTime < showSections.closing) {
        *localTime = showTime - showSections.middle;
        // Each run of 40 band-2 beats shows one scene; the four take turns.
        int turn = (int)((double)band2Beats * 0.025);
        switch (turn % 4) {
        case 0:
            return sceneAargh;
        case 1:
            return sceneTreehand;
        case 2:
            return sceneWoodhead;
        default:
            return sceneTwirlface;
        }
    }
    *localTime = showTime - showSections.closing;
    return sceneTwisthead;
}

// A full-screen film grain of noise at a random offset, as bright as band 1 is loud.
static AddedLayer grainLayer(float showTime, float band1Level) {
    float strength = showTime < showSections.middle ? 0.25f : 0.15f;
    float r1 = brixRandomFloat();
    float r2 = brixRandomFloat();
    float w = (float)texNoiseDark->width;
    AddedLayer grain = {texNoiseDark,
                        BRIX_RF_BLEND_ADD | BRIX_TU_NEAREST,
                        {{r1, r2 + 1.0f}, {r1 + 1.0f, r2 + 1.0f}, {r1 + 1.0f, r2}, {r1, r2}},
                        brixPictureWidth() / w * 0.25f,
                        (float)(screenHeight * 1.7777777777777777 / w * 0.25),
                        band1Level * strength * 0.25f};
    return grain;
}

static void drawGrain(const AddedLayer& grain) {
    brixSetOrtho2D();
    brixBindTexture(grain.texture, grain.flags);
    brixMatrixMode(BRIX_TEXTURE);
    brixLoadIdentity();
    brixScalef(grain.scaleS, grain.scaleT, 1.0f);
    brixMatrixMode(BRIX_MODELVIEW);
    brixSetRenderFlags(BRIX_RF_BLEND_ADD | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL | BRIX_TU_NEAREST);
    brixDisable(BRIX_CAP_LIGHTING);
    brixDisable(BRIX_CAP_FOG);
    brixColor4f(grain.level, grain.level, grain.level, grain.level);
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    brixBegin(BRIX_POLYGON);
    for (int k = 0; k < 4; k++) {
        brixTexCoord2f(grain.coords[k][0], grain.coords[k][1]);
        brixVertex2f(corners[k][0], corners[k][1]);
    }
    brixEnd();
}

void renderShowFrame(const MusicMoment& moment) {
    brixAnalyzeMoment(moment);
    renderShowFrameAt(moment.patterns);
}

void renderShowFrameAt(float showTime) {
    float band1Level = bandLevel[1];

    float localTime;
    SceneFunction scene = showSceneAt(showTime, beatCount[2], &localTime);
    scene(localTime, showTime, 0, &renderTargets->levels[0]);

    glowChainPass(renderTargets, 1, 2.0f, 5, texGradient);
    const bool tiles = showTime >= showSections.tiles;
    if (!tiles) {
        // The grain drawn over the compose, in the same pass where the renderer can.
        currentTarget = nullptr;
        AddedLayer grain = grainLayer(showTime, band1Level);
        // The chain's levels were drawn in textures, so the window still holds the scene
        // that level 0 was copied from.
        if (!brixComposeTargetChainFused(renderTargets, 0.0f, 0, &grain, brixUseFramebuffers())) {
            brixComposeTargetChain(renderTargets, 0.0f, 0);
            drawGrain(grain);
        }
        return;
    }
    if (brixUseFramebuffers()) {
        // The chain composed straight into texScreen, which is then drawn back over the
        // letterbox: what the capture of a corner compose puts there, without the copy.
        brixBeginTarget(texScreen);
        if (!brixComposeTargetChainFused(renderTargets, 0.0f, 0, nullptr))
            brixComposeTargetChain(renderTargets, 0.0f, 0);
        brixEndTarget(texScreen);
        brixBeginFrame(nullptr);
        brixClearOutsideViewport(1);
        brixDrawZoomQuad(texScreen, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    } else if (brixLeanPasses) {
        // Lean: the chain is composed straight into the letterbox and captured from there,
        // which is what drawing the corner capture back at scale 1 would put there.
        currentTarget = nullptr;
        brixComposeTargetChain(renderTargets, 0.0f, 0);
        int x, y, width, height;
        brixOutputViewport(&x, &y, &width, &height);
        brixCopyToTextureFrom(texScreen, x, y);
        brixBeginFrame(nullptr);
    } else {
        currentTarget = texScreen;
        brixComposeTargetChain(renderTargets, 0.0f, 0);
        brixCopyToTexture(texScreen);
        brixBeginFrame(&colorBlack);
        brixDrawZoomQuad(texScreen, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    }

    // Dissolve the composed picture into leaf tiles.
    float dissolve = brixSaturate((showTime - showSections.tiles) * 0.25f);
    float scatterIn = brixSaturate((showTime - showSections.tileScatter) * 0.25f);
    float scatter = brixSaturate(scatterIn * band1Level * 0.5f);
    tileScatterPass(texScreen, texTreepart, 64, 32, 0.15f, scatter * 0.2f, 0.0f, 0.05f, dissolve,
                    BRIX_RF_BLEND_ALPHA | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
    drawGrain(grainLayer(showTime, band1Level));
}
