#include "app/app.h"

#include <cstdlib>

#include "app/dialog.h"
#include "core/error.h"
#include "render/glerror.h"
#include "app/extensions.h"
#include "app/window.h"
#include "app/winproc.h"
#include "audio/music.h"
#include "devtools/overlay.h"
#include "render/frame.h"
#include "render/gl.h"
#include "show/content.h"
#include "show/content.h"
#include "show/timeline.h"
#include "resources/archive.h"
#include "resources/loading.h"
#include "core/hooks.h"
#include "platform/platform.h"
#include "core/math.h"

std::atomic<int> quitCounter{0};
int statsOverlayEnabled = BRIX_STATS_OVERLAY;
int textOverlayEnabled = BRIX_TEXT_OVERLAY;

const float showBpm = 200.0f;

void brixSwapBuffers() {
    sysSwapBuffers(fsaaEnabled ? msWindow : mainWindow);
}

int brixMusicCallback(void*, void* data, int, int) {
    if (data == nullptr) quitCounter++;
    return 1;
}

static void loadingProgress() {
    if (brixLoadingStep()) brixSwapBuffers();
}

static void* loadAsset(const char* path, int* size) {
    *size = brixFileSize(path);
    return brixLoadFile(path);
}

static void showMessageBox(const char* text, const char* caption, int icon) {
    sysMessageBox(text, caption, icon == BRIX_ICON_WARNING ? SYS_ICON_WARNING : SYS_ICON_ERROR);
}

void brixSetHostHooks() {
    brixHooks.messageBox = showMessageBox;
    brixHooks.restoreDisplay = brixRestoreDisplay;
    brixHooks.progress = loadingProgress;
    brixHooks.loadFile = loadAsset;
    useShowDatafile();
}

void brixStartup() {
    brixSetHostHooks();
    screenWidth = 640;
    fullScreen = 1;
    screenHeight = 480;
    if (brixRunSetupDialog() != 1) exit(0);
    // From the first display change on, a request to stop from the system (a logout,
    // Ctrl-C) ends the show the way Escape does, so the display is restored.
    sysCatchStopRequests(&quitCounter);
    if (!brixCreateWindow(fullScreen, 16, "SORVEN 02", 0, 0, brixWindowProc))
        brixFatal("Error occured while creating a window!");
    brixSetScreenTextureSize();
    brixCheckExtensions();
    brixCheckColorDepth();
    brixInitOverlay();
}

int brixMain() {
    brixStartup();
    buildShowContent();
    brixBeginFrame(&colorBlack);
    brixSwapBuffers();
    // A request to stop that came during loading ends the pause too.
    for (int waited = 0; waited < 2000 && quitCounter == 0; waited += 20)
        sysSleep(20);
    showStarted++;
    if (quitCounter == 0) brixMusicStart(showMusicPath, showBpm, loopMusic, brixMusicCallback);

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
