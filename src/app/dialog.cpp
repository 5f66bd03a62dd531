#include "app/dialog.h"

#include <cstdio>

#include "app/app.h"
#include "core/error.h"
#include "platform/platform.h"

enum {
    ID_RUN = 1001,
    ID_EXIT = 1002,
    ID_FULLSCR = 1003,
    ID_LOOP = 1004,
    ID_MODES = 1005,
    ID_ASPECTS = 1006,
    ID_FSAA = 102
};

// The dialog as the viewer sees it: positions and sizes in dialog units, in tab order.
static const SysControlTemplate setupControls[] = {
    {ID_MODES, SYS_CONTROL_LIST, "", 0, 103, 110, 37, 1},
    {ID_ASPECTS, SYS_CONTROL_LIST, "", 114, 103, 28, 37, 1},
    {ID_FULLSCR, SYS_CONTROL_CHECK, "Fullscr", 146, 103, 44, 15, 1},
    {ID_LOOP, SYS_CONTROL_CHECK, "Loop", 146, 114, 30, 15, 1},
    {ID_EXIT, SYS_CONTROL_BUTTON, "Exit", 182, 123, 34, 15, 1},
    {ID_RUN, SYS_CONTROL_DEFAULT_BUTTON, "Run", 182, 105, 34, 15, 0},
    {ID_FSAA, SYS_CONTROL_CHECK, "FSAA", 146, 125, 34, 15, 1},
};

enum { PICTURE_WIDTH = 320, PICTURE_HEIGHT = 160 };

static const SysDialogTemplate setupTemplate = {
    "BRIX",
    216,
    144,
    2,
    2,
    PICTURE_WIDTH,
    PICTURE_HEIGHT,
    setupControls,
    (int)(sizeof setupControls / sizeof setupControls[0])};

// The dialog's picture: black.
static const unsigned char setupPicture[PICTURE_WIDTH * PICTURE_HEIGHT * 3] = {};

static const char* const aspectNames[] = {"4:3", "16:10", "16:9"};
// Fixed codes of the aspect list's steps: appending each item and setting its data.
static const char* const aspectAddErrors[] = {"Error 7989", "Error 8661", "Error 8491"};
static const char* const aspectDataErrors[] = {"Error 7619", "Error 6561", "Error 9914"};

int brixDialogModeListed(const SysDisplayMode* mode) {
    return mode->width > 639 && mode->bitsPerPixel > 31 && mode->height <= 768;
}

int brixDialogListModes(BrixModeSource source, std::vector<DialogMode>* modes) {
    int selected = -1;
    SysDisplayMode mode;
    for (int index = 0; source(index, &mode); index++) {
        if (!brixDialogModeListed(&mode)) continue;
        DialogMode item;
        snprintf(item.text, sizeof item.text, "%s: %d x %d, %d bpp %d Hz", mode.deviceName,
                 mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate);
        item.index = index;
        if (mode.width == 640 && mode.height == 480) selected = (int)modes->size();
        modes->push_back(item);
    }
    return selected;
}

void brixDialogStoreChoice(int fullScreenChecked, int loopChecked, int fsaaChecked, int modeIndex,
                           int aspectCode) {
    fullScreen = fullScreenChecked ? 1 : 0;
    loopMusic = loopChecked ? 1 : 0;
    fsaaEnabled = fsaaChecked ? 1 : 0;
    displayModeIndex = modeIndex;
    switch (aspectCode) {
    case 0:
        brixSetAspect(4.0f / 3.0f);
        break;
    case 1:
        brixSetAspect(16.0f / 10.0f);
        break;
    case 2:
        brixSetAspect(16.0f / 9.0f);
        break;
    default:
        brixFatal("Error 9218");
    }
}

static void initDialog(SysDialog* dialog) {
    sysCheckSet(sysDialogControl(dialog, ID_FULLSCR), 1);
    sysCheckSet(sysDialogControl(dialog, ID_FSAA), 1);

    SysControl* modeList = sysDialogControl(dialog, ID_MODES);
    if (!modeList) brixFatal("Error 7251");
    std::vector<DialogMode> modes;
    int selected = brixDialogListModes(sysEnumDisplayMode, &modes);
    for (int i = 0; i < (int)modes.size(); i++) {
        int item = sysListAddString(modeList, modes[i].text);
        if (item < 0) brixFatal("Error 5127");
        if (!sysListSetItemData(modeList, item, modes[i].index)) brixFatal("Error 1189");
        // The item data carries the index; larger ones are beyond what the list keeps.
        if (modes[i].index > 1023) brixFatal("Error 7661");
        if (i == selected && !sysListSetCurSel(modeList, item)) brixFatal("Error 8812");
    }
    if (modes.empty()) brixFatalf("Could not find any suitable display modes");

    SysControl* aspectList = sysDialogControl(dialog, ID_ASPECTS);
    if (!aspectList) brixFatal("Error 6109");
    for (int code = 0; code < 3; code++) {
        int item = sysListAddString(aspectList, aspectNames[code]);
        if (item < 0) brixFatal(aspectAddErrors[code]);
        if (!sysListSetItemData(aspectList, item, code)) brixFatal(aspectDataErrors[code]);
        if (code == 0 && !sysListSetCurSel(aspectList, item)) brixFatal("Error 1231");
    }
}

static void runPressed(SysDialog* dialog) {
    int fullScreenChecked = sysCheckGet(sysDialogControl(dialog, ID_FULLSCR));
    int loopChecked = sysCheckGet(sysDialogControl(dialog, ID_LOOP));
    int fsaaChecked = sysCheckGet(sysDialogControl(dialog, ID_FSAA));

    SysControl* modeList = sysDialogControl(dialog, ID_MODES);
    if (!modeList) brixFatal("Error 9456");
    int modeItem = sysListGetCurSel(modeList);
    if (modeItem < 0) brixFatal("Error 7678");
    int modeIndex = 0;
    if (!sysListGetItemData(modeList, modeItem, &modeIndex)) brixFatal("Error 3256");

    SysControl* aspectList = sysDialogControl(dialog, ID_ASPECTS);
    if (!aspectList) brixFatal("Error 4589");
    int aspectItem = sysListGetCurSel(aspectList);
    if (aspectItem < 0) brixFatal("Error 9822");
    int aspectCode = 0;
    if (!sysListGetItemData(aspectList, aspectItem, &aspectCode)) brixFatal("Error 6123");

    brixDialogStoreChoice(fullScreenChecked, loopChecked, fsaaChecked, modeIndex, aspectCode);
    sysEndDialog(dialog, 1);
}

int brixSetupDialogProc(SysDialog* dialog, unsigned message, int id) {
    switch (message) {
    case SYS_DLG_INIT:
        initDialog(dialog);
        return 1;
    case SYS_DLG_COMMAND:
        if (id == ID_RUN)
            runPressed(dialog);
        else if (id == ID_EXIT)
            sysEndDialog(dialog, 0);
        // Everything else, Escape's cancel among it, leaves the dialog as it is.
        return 1;
    case SYS_DLG_PAINT:
        if (!sysDialogDrawPicture(dialog, setupPicture, PICTURE_WIDTH, PICTURE_HEIGHT))
            brixFatal("Error 1712");
        return 0;
    case SYS_DLG_DESTROY:
        sysEndDialog(dialog, 0);
        return 0;
    default:
        return 0;
    }
}

int brixRunSetupDialog() {
    int result = sysDialogBox(&setupTemplate, brixSetupDialogProc);
    if (result < 0) brixFatal("Could not open the setup dialog: no display");
    return result;
}
