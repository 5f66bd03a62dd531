// The setup dialog: display mode, aspect ratio, full screen, loop and FSAA.
#pragma once

#include <vector>

#include "platform/platform.h"
#include "platform/platform.h"

// Runs the dialog modally. Returns 1 for "Run" (the settings are stored), 0 for "Exit" or
// a closed dialog. Fatal when no dialog can be shown (no display).
int brixRunSetupDialog();
// The dialog's procedure: fills the lists, stores the choice on "Run", paints the picture.
int brixSetupDialogProc(SysDialog* dialog, unsigned message, int id);

// Whether a display mode is offered: wider than 639, more than 31 bits per pixel and
// not taller than 768.
int brixDialogModeListed(const SysDisplayMode* mode);

// Where the dialog's modes come from: fills *mode for an enumeration index, 0 past the
// last one (sysEnumDisplayMode in the show).
typedef int (*BrixModeSource)(int index, SysDisplayMode* mode);
struct DialogMode {
    char text[128]; // "%s: %d x %d, %d bpp %d Hz"
    int index;      // the enumeration index, the item's data
};
// Appends the offered modes in enumeration order, from index 0 until the source ends.
// Returns the position in *modes of the one to preselect (the last 640 x 480), or -1.
int brixDialogListModes(BrixModeSource source, std::vector<DialogMode>* modes);
// What "Run" stores: the three options, the mode's enumeration index and the aspect code
// (0 4:3, 1 16:10, 2 16:9; anything else is fatal, "Error 9218").
void brixDialogStoreChoice(int fullScreenChecked, int loopChecked, int fsaaChecked, int modeIndex,
                           int aspectCode);
