#include "app/app.h"

#include <cstdlib>
#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/dialog.h"
#include "core/error.h"
#include "render/glerror.h"
#include "app/extensions.h"
#include "app/window.h"
#include "app/winproc.h"
#include "audio/music.h"
#include "audio/stream.h"
#include "devtools/overlay.h"
#include "render/frame.h"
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
int vsyncEnabled = 1;

// The installed data folder, absolute and as seen from the installed executable's folder.
#ifndef BRIX_INSTALL_DATA_DIR
#define BRIX_INSTALL_DATA_DIR ""
#endif
#ifndef BRIX_DATA_DIR_FROM_BIN
#define BRIX_DATA_DIR_FROM_BIN ""
#endif

const float showBpm = 200.0f;

void brixSwapBuffers() {
    sysSwapBuffers(fsaaEnabled ? msWindow : mainWindow);
}

int brixMusicCallback(void*, void* data, int, int) {
    if (data == nullptr) quitCounter++;
    return 1;
}

static void loadingProgress() {
    if (brixLoadingStep(showLoadingStepTotal())) brixSwapBuffers();
}

static void* loadAsset(const char* path, int* size) {
    *size = brixFileSize(path);
    return brixLoadFile(path);
}

static void showMessageBox(const char* text, const char* caption, int icon) {
    sysMessageBox(text, caption, icon == BRIX_ICON_WARNING ? SYS_ICON_WARNING : SYS_ICON_ERROR);
}

void brixSetHostHooks() {
    brixHooks.caption = "SORVEN 02";
    brixHooks.messageBox = showMessageBox;
    brixHooks.restoreDisplay = brixRestoreDisplay;
    brixHooks.progress = loadingProgress;
    brixHooks.loadFile = loadAsset;
    useShowDatafile();
}

void brixTuneHeap() {
#ifdef __GLIBC__
    // glibc moves both thresholds as blocks come and go: after one section of the show
    // another may find a large buffer of the GL driver mapped afresh, or the heap's top
    // trimmed, every frame, and pays for zero-filling new pages each time. Fixed values
    // keep the freed memory for the next frame.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

std::vector<std::string> brixDatafilePlaces() {
    // Paths stay UTF-8 throughout (u8path, u8string): the platform converts them where the
    // system wants another form, so a folder with any name works on every system.
    namespace fs = std::filesystem;
    std::vector<fs::path> folders;
    char exeDir[4096];
    if (sysExecutableDir(exeDir, (int)sizeof exeDir) > 0) {
        folders.push_back(fs::u8path(exeDir));
        // Relative to the executable, so that an install moved to another prefix (or a
        // package built for one) still finds its data.
        if (BRIX_DATA_DIR_FROM_BIN[0])
            folders.push_back(fs::u8path(exeDir) / fs::u8path(BRIX_DATA_DIR_FROM_BIN));
    }
    if (BRIX_INSTALL_DATA_DIR[0]) folders.push_back(fs::u8path(BRIX_INSTALL_DATA_DIR));
    std::error_code error;
    fs::path here = fs::current_path(error);
    folders.push_back(error ? fs::path(".") : here);

    std::vector<std::string> places;
    for (const fs::path& folder : folders) {
        std::string place = (folder.lexically_normal() / "datafile.dat").u8string();
        bool seen = false;
        for (const std::string& p : places)
            seen = seen || p == place;
        if (!seen) places.push_back(place);
    }
    return places;
}

void brixLocateDatafile() {
    std::vector<std::string> places = brixDatafilePlaces();
    std::vector<const char*> paths;
    for (const std::string& p : places)
        paths.push_back(p.c_str());
    brixSetDatafileSearch(paths.data(), (int)paths.size());
}

void brixProbeSound(int sound) {
    sysSetSilentAudio(sound ? 0 : 1);
    // Opened once here, before the window and the loading, so that a machine without an
    // output device hears of it at once and of how to watch anyway.
    if (brixSoundInit(SOUND_RATE)) {
        brixSoundClose();
        return;
    }
    int error = brixSoundGetError();
    brixSoundClose();
    brixFatalf("%s\nTo watch without sound, start sorven02 with --no-sound.",
               brixFmodErrorText((unsigned)error));
}

void brixStartup(const ShowOptions* options) {
    brixSetHostHooks();
    brixLocateDatafile();
    if (options->stats) statsOverlayEnabled = 1;
    vsyncEnabled = options->vsync;
    screenWidth = 640;
    fullScreen = 1;
    screenHeight = 480;
    // No display: say so, rather than play a show nobody sees.
    char why[512];
    if (!sysDisplayAvailable(why, (int)sizeof why)) brixFatal(why);
    if (options->showDialog) {
        if (brixRunSetupDialog(options) != 1) exit(0);
    } else {
        brixApplyOptionsWithoutDialog(options);
    }
    brixProbeSound(options->sound);
    // From the first display change on, a request to stop from the system (a logout,
    // Ctrl-C) ends the show the way Escape does, so the display is restored.
    sysCatchStopRequests(&quitCounter);
    if (!brixCreateWindow(fullScreen, 16, "SORVEN 02", 0, 0, brixWindowProc))
        brixFatal("Error occured while creating a window!");
    brixSetScreenTextureSize();
    brixCheckExtensions();
    brixCheckColorDepth();
    // On the context the show keeps; a driver without the control runs as it is.
    sysSetSwapInterval(vsyncEnabled ? 1 : 0);
    brixInitOverlay();
}

int brixMain(const ShowOptions* options) {
    brixStartup(options);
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
