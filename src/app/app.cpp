#include "app/app.h"

#include <cstdio>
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
#include "audio/reader.h"
#include "audio/stream.h"
#include "devtools/overlay.h"
#include "render/frame.h"
#include "render/limits.h"
#include "render/passes.h"
#include "resources/gentex.h"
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

// The loading frame in progress: its bar was drawn into the back buffer, to be presented
// when the frame ends.
static int loadingBarDrawn = 0;

static void loadingProgress() {
    if (brixLoadingStep(showLoadingStepTotal())) loadingBarDrawn = 1;
}

static void* loadAsset(const char* path, int* size) {
    *size = brixFileSize(path);
    return brixLoadFile(path);
}

static void showMessageBox(const char* text, const char* caption, int icon) {
    // Nothing waits for the box: a warning's show goes on, and a fatal error ends the
    // process once the platform has shown it (on the desktop, once it is closed).
    sysMessageBoxAsync(text, caption, icon == BRIX_ICON_WARNING ? SYS_ICON_WARNING : SYS_ICON_ERROR,
                       nullptr, nullptr);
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

void brixPrepareStart(const ShowOptions* options) {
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
}

void brixOpenShowWindow(const ShowOptions* options) {
    brixProbeSound(options->sound);
    // From the first display change on, a request to stop from the system (a logout,
    // Ctrl-C) ends the show the way Escape does, so the display is restored.
    sysCatchStopRequests(&quitCounter);
    if (!brixCreateWindow(fullScreen, 16, "SORVEN 02", 0, 0, brixWindowProc))
        brixFatal("Error occured while creating a window!");
    brixSetScreenTextureSize();
    brixCheckExtensions();
    brixCheckWindowFramebuffer();
    brixCheckColorDepth();
    // On the context the show keeps; a driver without the control runs as it is.
    sysSetSwapInterval(vsyncEnabled ? 1 : 0);
    brixInitOverlay();
}

// ---------------------------------------------------------------------------------------
// A window the user resizes, and a picture that is drawn only when it changes.

// The size the window was last given, applied at the next frame after the loading (0: none).
static int resizedWidth = 0, resizedHeight = 0;
// Something asks for the held picture to be drawn again.
static int redrawWanted = 0;

void brixWindowResized(int width, int height) {
    // Full screen keeps its mode's size whatever the window system reports.
    if (fullScreen || width <= 0 || height <= 0) return;
    resizedWidth = width;
    resizedHeight = height;
    redrawWanted = 1;
}

void brixWantRedraw() {
    redrawWanted = 1;
}

// The last size applied was past the GL's limits: said once on the way past them, not at
// every step of a drag.
static int pastLimits = 0;

// The screen size, the aspect where it follows the window, and the screen-sized textures
// for the window's new size.
static void applyResize() {
    int width = resizedWidth, height = resizedHeight;
    resizedWidth = resizedHeight = 0;
    if (width <= 0 || (width == brixWindowPixelWidth() && height == brixWindowPixelHeight()))
        return;
    // Past the GL's limits the screen is the largest size the GL draws, in the window's
    // middle with black around it: as much of the window as can be drawn.
    GLSizeLimits limits = brixGLSizeLimits();
    int drawnWidth = width, drawnHeight = height;
    char why[256];
    int fits = brixScreenFits(limits, width, height, why, (int)sizeof why);
    if (!fits) {
        brixLargestScreen(limits, &drawnWidth, &drawnHeight);
        if (!pastLimits)
            fprintf(stderr, "%s: a window of %s; the show draws %dx%d of it, in its middle\n",
                    brixCaption(), why, drawnWidth, drawnHeight);
    }
    pastLimits = !fits;
    windowPixelWidth = width;
    windowPixelHeight = height;
    screenX = (width - drawnWidth) / 2;
    screenY = (height - drawnHeight) / 2;
    if (drawnWidth == screenWidth && drawnHeight == screenHeight) return;
    screenWidth = drawnWidth;
    screenHeight = drawnHeight;
    // The drawn screen's shape: a window cut to the limits keeps the picture round.
    if (aspectFollowsWindow) brixSetAspect(brixWindowAspect(drawnWidth, drawnHeight));
    brixSetScreenTextureSize();
    brixResizeScreenTextures(texScreen, renderTargets);
}

// ---------------------------------------------------------------------------------------
// The show as frame callbacks: every wait (the dialog, the loading, the black pause, the
// music) is a phase that a frame looks at and leaves, so the platform keeps the loop.

namespace {

enum ShowPhase {
    PHASE_DIALOG,  // the setup dialog is open
    PHASE_LOADING, // one content item built (and the bar drawn) per frame
    PHASE_BLACK,   // the black frame before the pause
    PHASE_PAUSE,   // two seconds of black before the music
    PHASE_SHOW,    // the music plays and every frame draws its moment
    PHASE_HELD,    // --at: one moment drawn a few times, then held on screen
    PHASE_ENDED
};

struct ShowRun {
    const ShowOptions* options;
    ShowPhase phase;
    int windowOpen;    // the window, the sound probe and the stop requests are set up
    int nextItem;      // the content item the next loading frame builds
    double pauseFrom;  // sysMilliseconds at the black frame
    int heldFrames;    // frames drawn of the --at moment
    int heldAnnounced; // the --at moment was said to be on screen
    int heldDrawn;     // the paused picture is on screen
};

// Frames of a held moment drawn before it is announced: the passes that read the previous
// frame then see the moment itself, the same on every backend.
const int heldFramesDrawn = 3;

void spectrumFromReader(void* reader, long long end, float* bins) {
    brixReaderSpectrumAt((MusicReader*)reader, end, bins);
}

// The analysis the show has at `seconds` of the music played from its start, as the
// recorder makes it: every tick from the start up to there.
int analyseUpTo(double seconds) {
    int size = 0;
    void* data = brixHostLoadFile(showMusicPath, &size);
    MusicReader* reader = data ? brixReaderOpen(data, size) : nullptr;
    if (!reader) {
        free(data);
        return 0;
    }
    musicBpm = showBpm;
    brixResetSpectrumAnalysis();
    for (int b = 0; b < BAND_COUNT; b++)
        beatHeld[b] = 1;
    brixAnalyzeAt(brixMusicFrameAt(seconds), spectrumFromReader, reader);
    brixReaderClose(reader);
    free(data);
    return 1;
}

void dialogEnded(void* user, int run) {
    ShowRun* r = (ShowRun*)user;
    if (run != 1) {
        // "Exit": nothing was opened, nothing to put back.
        r->phase = PHASE_ENDED;
        return;
    }
    brixOpenShowWindow(r->options);
    r->windowOpen = 1;
    r->phase = PHASE_LOADING;
}

void showInit(void* user) {
    ShowRun* r = (ShowRun*)user;
    brixPrepareStart(r->options);
    if (r->options->showDialog) {
        r->phase = PHASE_DIALOG;
        brixStartSetupDialog(r->options, dialogEnded, r);
    } else {
        brixApplyOptionsWithoutDialog(r->options);
        dialogEnded(r, 1);
    }
}

void showEvent(void*, const SysMessage* msg) {
    if (msg->message == SYS_WM_QUIT) quitCounter++;
}

unsigned showFrame(void* user) {
    ShowRun* r = (ShowRun*)user;
    switch (r->phase) {
    case PHASE_DIALOG:
        return SYS_FRAME_CONTINUE | SYS_FRAME_IDLE;
    case PHASE_LOADING:
        // A request to stop (or a closed window) ends the start-up here.
        if (quitCounter != 0) break;
        // Whether the frame's passes may draw straight into their textures, settled at start.
        if (r->nextItem == 0) brixRenderToTextureAvailable();
        buildContentItem(showContent[r->nextItem++]);
        if (loadingBarDrawn) brixSwapBuffers();
        loadingBarDrawn = 0;
        if (r->nextItem == showContentCount) r->phase = PHASE_BLACK;
        return SYS_FRAME_CONTINUE;
    case PHASE_BLACK:
        if (r->options->at >= 0.0) {
            showStarted++;
            if (!analyseUpTo(r->options->at)) brixFatal("The music does not decode");
            r->phase = PHASE_HELD;
            return SYS_FRAME_CONTINUE;
        }
        brixBeginFrame(&colorBlack);
        brixSwapBuffers();
        r->pauseFrom = sysMilliseconds();
        r->phase = PHASE_PAUSE;
        return SYS_FRAME_CONTINUE;
    case PHASE_PAUSE:
        // A request to stop that came during loading ends the pause too.
        if (quitCounter == 0 && sysMilliseconds() - r->pauseFrom < 2000.0) {
            if (redrawWanted) {
                // Resized or uncovered: black again, at the new size.
                redrawWanted = 0;
                applyResize();
                brixBeginFrame(&colorBlack);
                brixSwapBuffers();
            }
            return SYS_FRAME_CONTINUE | SYS_FRAME_IDLE;
        }
        showStarted++;
        if (quitCounter != 0) break;
        brixMusicStart(showMusicPath, showBpm, loopMusic, brixMusicCallback);
        r->phase = PHASE_SHOW;
        return SYS_FRAME_CONTINUE;
    case PHASE_SHOW: {
        if (quitCounter != 0) break;
        applyResize();
        // One moment for everything this frame draws. Held, it also takes the music back
        // to the held time now and then, drawn or not.
        MusicMoment moment = brixMusicMoment();
        // A held picture does not change: drawn once, then again only when a key, a new
        // size or an uncovered window asks for it, while the loop waits in between.
        if (heldTime != 0.0f && r->heldDrawn && !redrawWanted)
            return SYS_FRAME_CONTINUE | SYS_FRAME_IDLE;
        r->heldDrawn = heldTime != 0.0f;
        redrawWanted = 0;
        renderShowFrame(moment);
        if (statsOverlayEnabled) brixDrawStatsOverlay(moment.patterns, heldTime != 0.0f);
        if (textOverlayEnabled) brixDrawTextOverlay();
        brixSwapBuffers();
        brixCheckGLError();
        return SYS_FRAME_CONTINUE;
    }
    case PHASE_HELD: {
        if (quitCounter != 0) break;
        if (r->heldFrames == heldFramesDrawn) {
            if (!redrawWanted) return SYS_FRAME_CONTINUE | SYS_FRAME_IDLE;
            // Resized or uncovered: the moment again, at the new size.
            redrawWanted = 0;
            applyResize();
            r->heldFrames = 0;
        }
        // The same grain and jitter every time, so the picture is the moment's alone.
        randomState = 1;
        double seconds = r->options->at;
        MusicMoment moment = {(float)(seconds * showBpm / 960.0), brixMusicFrameAt(seconds),
                              brixSilentSpectrumSource, nullptr};
        renderShowFrameAt(moment.patterns);
        brixSwapBuffers();
        brixCheckGLError();
        if (++r->heldFrames == heldFramesDrawn && !r->heldAnnounced) {
            r->heldAnnounced = 1;
            printf("SORVEN 02 — held at %.3f s of the music\n", seconds);
            fflush(stdout);
        }
        return SYS_FRAME_CONTINUE;
    }
    case PHASE_ENDED:
        break;
    }
    r->phase = PHASE_ENDED;
    return 0;
}

int showShutdown(void* user) {
    ShowRun* r = (ShowRun*)user;
    if (r->windowOpen) {
        brixMusicStop();
        brixRestoreDisplay();
    }
    return 0;
}

} // namespace

int brixMain(const ShowOptions* options) {
    ShowRun run = {options, PHASE_DIALOG, 0, 0, 0.0, 0, 0, 0};
    SysAppCallbacks app = {&run, showInit, showFrame, showEvent, showShutdown};
    return sysRun(&app);
}
