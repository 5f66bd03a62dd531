// The program's spine: start-up, the main loop and shutdown.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "app/options.h"
#include "core/settings.h"

// Raised (never lowered) by Escape, by the window's destruction and by the end of the
// music, which arrives on the audio thread; the main loop ends once it is non-zero.
extern std::atomic<int> quitCounter;

// Developer switches for the overlays; set by the build (and --stats), off in the show.
extern int statsOverlayEnabled;
extern int textOverlayEnabled;
// Swaps wait for the display's refresh where the driver offers it; --no-vsync clears it.
extern int vsyncEnabled;

extern const float showBpm; // the music's tempo, 200 beats per minute

// Points the engine's hooks at this program: message boxes, the display restore after a
// fatal error, the loading bar, the archive.
void brixSetHostHooks();
// Where datafile.dat is looked for, in order: beside the executable, in the installed data
// folder (found from the executable's folder, then at the compiled-in prefix), in the
// working directory. Places that name the same folder are listed once.
std::vector<std::string> brixDatafilePlaces();
// Points the archive at those places (the program's start-up and the recorder's; tests
// keep the working directory).
void brixLocateDatafile();
// Fixed heap thresholds, set first thing in main (the show, the recorder, the benchmarks).
void brixTuneHeap();
// sound 0: the show plays on a silent device that keeps real time (--no-sound). Opens the
// output device once and closes it again; fatal at once, saying how to watch without
// sound, when it cannot be opened.
void brixProbeSound(int sound);
// Start-up before the dialog: the hooks, the archive's places, the overlay and vsync
// switches; fatal without a display.
void brixPrepareStart(const ShowOptions* options);
// Start-up after the dialog up to the finished GL context and overlay: the sound probe,
// stop requests, the window, the checks.
void brixOpenShowWindow(const ShowOptions* options);
// The whole program as frame callbacks that the platform's loop runs (sysRun): start-up,
// dialog, loading, the pause, the show, shutdown. Returns the exit code, 0.
int brixMain(const ShowOptions* options);
// The window was resized to width x height drawable pixels (ignored in full screen): from
// the next frame after the loading the picture fills it, on the window's own shape where
// the aspect follows the window (aspectFollowsWindow).
void brixWindowResized(int width, int height);
// Something changed what the window should show (a key, its pixels uncovered): a held
// picture is drawn again.
void brixWantRedraw();
// Swaps the buffers of the window in use.
void brixSwapBuffers();
// End and sync notification of the music stream: a null data pointer (the end) raises
// quitCounter. May run on the audio thread; touches nothing else.
int brixMusicCallback(void* stream, void* data, int length, int user);
