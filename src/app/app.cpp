#include "app/app.h"

#include <cstdlib>

#include "app/dialog.h"
#include "app/error.h"
#include "app/extensions.h"
#include "app/window.h"
#include "app/winproc.h"
#include "audio/music.h"
#include "devtools/overlay.h"
#include "render/frame.h"
#include "render/gl.h"
#include "resources/content.h"
#include "show/timeline.h"
#include "util/math.h"

std::atomic<int> quitCounter{0};
int showStarted = 0;

int screenWidth = 640;
int screenHeight = 480;
int fullScreen = 1;
int loopMusic = 0;
int fsaaEnabled = 0;
int displayModeIndex = -1;
float aspectRatio = 4.0f / 3.0f;
float aspectFactor = 0.75f;
int screenTexWidth = 0;
int screenTexHeight = 0;

int statsOverlayEnabled = BRIX_STATS_OVERLAY;
int textOverlayEnabled = BRIX_TEXT_OVERLAY;

const float showBpm = 200.0f;

void brixSwapBuffers() { sysSwapBuffers(fsaaEnabled ? msWindow : mainWindow); }

int brixMusicCallback(void*, void* data, int, int) {
    if (data == nullptr) quitCounter++;
    return 1;
}

void brixStartup() {
    screenWidth = 640;
    fullScreen = 1;
    screenHeight = 480;
    if (brixRunSetupDialog() != 1) exit(0);
    if (!brixCreateWindow(fullScreen, 16, "SORVEN 02", 0, 0, brixWindowProc))
        brixFatal("Error occured while creating a window!");
    screenTexWidth = brixPow2Size(screenWidth);
    screenTexHeight = brixPow2Size((int)(screenHeight * aspectFactor));
    brixCheckExtensions();
    brixCheckColorDepth();
    brixInitOverlay();
}

int brixMain() {
    brixStartup();
    buildShowContent();
    brixBeginFrame(&colorBlack);
    brixSwapBuffers();
    sysSleep(2000);
    showStarted++;
    brixMusicStart("data/piisi.ogg", showBpm, loopMusic);

    while (quitCounter == 0) {
        SysMessage msg;
        if (sysPeekMessage(&msg)) {
            if (msg.message == SYS_WM_QUIT) quitCounter++;
            sysDispatchMessage(&msg);
        } else {
            renderShowFrame();
            if (statsOverlayEnabled) brixDrawStatsOverlay(brixMusicTime());
            if (textOverlayEnabled) brixDrawTextOverlay();
            brixSwapBuffers();
            brixCheckGLError();
        }
    }

    brixMusicStop();
    brixRestoreDisplay();
    return 0;
}
