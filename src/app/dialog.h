// The setup dialog: display mode, aspect ratio, full screen, loop and FSAA.
#pragma once

#include "platform/platform.h"

// Runs the dialog modally. Returns 1 for "Run" (the settings are stored), 0 for "Exit".
int brixRunSetupDialog();

// Whether a display mode is offered: wider than 639, more than 31 bits per pixel and
// not taller than 768.
int brixDialogModeListed(const SysDisplayMode* mode);
