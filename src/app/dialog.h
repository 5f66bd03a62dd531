// The setup dialog: display mode, aspect ratio, full screen, loop and FSAA.
#pragma once

#include <vector>

#include "app/options.h"
#include "platform/platform.h"

// Shows the dialog, its controls preset from the command line, and returns; done hears
// 1 for "Run" (the settings are stored), 0 for "Exit" or a closed dialog. Fatal when no
// dialog can be shown (no display). options must outlive the dialog.
void brixStartSetupDialog(const ShowOptions* options, SysDialogDone done, void* user);
// The same run modally, returning what done would hear, on a backend that can wait inside
// a call (the Win32 backend's tests).
int brixRunSetupDialog(const ShowOptions* options);
// What the dialog's "Run" would store, without the dialog: the options where given, the
// dialog's defaults elsewhere. A full-screen --mode must be a mode of the display (fatal
// otherwise); a window may have any size, and without --aspect its own shape is the
// aspect (brixWindowAspect).
void brixApplyOptionsWithoutDialog(const ShowOptions* options);
// The aspect of a window of that size (square pixels).
float brixWindowAspect(int width, int height);
// The aspect code (0 4:3, 1 16:10, 2 16:9) nearest a display of that size; the dialog
// preselects it for the desktop when the command line names none.
int brixNearestAspect(int width, int height);
// The dialog's procedure: fills the lists, stores the choice on "Run", paints the picture.
int brixSetupDialogProc(SysDialog* dialog, unsigned message, int id);

// Whether a display mode is offered: wider than 639, more than 31 bits per pixel and
// not taller than 768, or else the desktop's own mode (which always fits the screen).
int brixDialogModeListed(const SysDisplayMode* mode, const SysDisplayMode* desktop);

// Where the dialog's modes come from: fills *mode for an enumeration index, 0 past the
// last one; index -1 is the desktop's current mode (sysEnumDisplayMode in the show).
typedef int (*BrixModeSource)(int index, SysDisplayMode* mode);
struct DialogMode {
    char text[128]; // "%s: %d x %d, %d bpp %d Hz", the rate left out when unknown (0)
    int index;      // the enumeration index, the item's data; -1 for the desktop's mode
    int width, height;
};
// Appends the offered modes in enumeration order, from index 0 until the source ends,
// and the desktop's mode last (index -1) when the enumeration does not list it. Returns
// the position in *modes of the one to preselect, or -1 when nothing is listed: the last
// mode of wantWidth x wantHeight if given (non-zero) and listed, else the last 640 x 480,
// else the desktop's own mode.
int brixDialogListModes(BrixModeSource source, int wantWidth, int wantHeight,
                        std::vector<DialogMode>* modes);
// What "Run" stores: the three options, the mode's enumeration index and the aspect code
// (0 4:3, 1 16:10, 2 16:9; anything else is fatal, "Error 9218").
void brixDialogStoreChoice(int fullScreenChecked, int loopChecked, int fsaaChecked, int modeIndex,
                           int aspectCode);
