// Stand-in for the setup dialog until the real one lands: "Run" with the defaults, at
// the desktop's current mode.
#include "app/app.h"
#include "app/dialog.h"

int brixDialogModeListed(const SysDisplayMode* mode) {
    return mode->width > 639 && mode->bitsPerPixel > 31 && mode->height <= 768;
}

int brixRunSetupDialog() {
    fullScreen = 1;
    loopMusic = 0;
    fsaaEnabled = 0;
    displayModeIndex = -1;
    aspectRatio = 4.0f / 3.0f;
    aspectFactor = aspectRatio / (16.0f / 9.0f);
    return 1;
}
