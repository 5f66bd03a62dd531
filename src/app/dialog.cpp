/*
 * Sets up and runs the display setup dialog, and applies the same choices when no dialog is shown.
 * initDialog fills the mode and aspect lists from the command-line presets in dialogOptions, or
 * from a default ShowOptions. runPressed reads the controls back, and drawSetupPicture paints the
 * title picture. brixDialogListModes filters and orders the modes from a source callback and picks
 * the one to preselect, for both the dialog and brixApplyOptionsWithoutDialog. Both paths end in
 * brixDialogStoreChoice, which writes the fullScreen, loopMusic, fsaaEnabled and displayModeIndex
 * globals and sets the aspect. dialogOptions is set before a dialog starts and cleared when it
 * ends.
 */
#include "app/dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/window.h"
#include "core/error.h"
#include "platform/platform.h"

// Control ids shared by setupControls, the sysDialogControl lookups and the command ids compared
// in brixSetupDialogProc; each value must match exactly one template entry.
enum {
    ID_RUN = 1001,
    ID_EXIT = 1002,
    ID_FULLSCR = 1003,
    ID_LOOP = 1004,
    ID_MODES = 1005,
    ID_ASPECTS = 1006,
    ID_FSAA = 102,
    ID_MODES_LABEL = 1007,
    ID_ASPECTS_LABEL = 1008
};

// The dialog as the viewer sees it: positions and sizes in dialog units, tab stops in tab
// order (the labels take no focus). Every control keeps a gap to its neighbours.
static const SysControlTemplate setupControls[] = {
    {ID_MODES_LABEL, SYS_CONTROL_LABEL, "Display mode", 2, 101, 100, 9, 0},
    {ID_ASPECTS_LABEL, SYS_CONTROL_LABEL, "Aspect", 118, 101, 30, 9, 0},
    {ID_MODES, SYS_CONTROL_LIST, "", 2, 111, 112, 40, 1},
    {ID_ASPECTS, SYS_CONTROL_LIST, "", 118, 111, 30, 40, 1},
    {ID_FULLSCR, SYS_CONTROL_CHECK, "Fullscr", 153, 110, 40, 11, 1},
    {ID_LOOP, SYS_CONTROL_CHECK, "Loop", 153, 125, 40, 11, 1},
    {ID_EXIT, SYS_CONTROL_BUTTON, "Exit", 198, 135, 34, 15, 1},
    {ID_RUN, SYS_CONTROL_DEFAULT_BUTTON, "Run", 198, 111, 34, 15, 0},
    {ID_FSAA, SYS_CONTROL_CHECK, "FSAA", 153, 140, 40, 11, 1},
};

// Size in pixels of the generated picture; setupPicture holds 3 bytes per pixel, 320 * 160 * 3 =
// 153600 bytes.
enum { PICTURE_WIDTH = 320, PICTURE_HEIGHT = 160 };

// The control count is taken from the array, so a control added to setupControls needs no change
// here; the picture size given here must be the one drawSetupPicture fills.
static const SysDialogTemplate setupTemplate = {
    "BRIX",
    236,
    155,
    46, // centred over the controls at the usual 8-point font
    2,
    PICTURE_WIDTH,
    PICTURE_HEIGHT,
    setupControls,
    (int)(sizeof setupControls / sizeof setupControls[0])};

// The dialog's picture: the show's name over black in blocky capitals with a cold glow,
// like the logo's. Made once.
static unsigned char setupPicture[PICTURE_WIDTH * PICTURE_HEIGHT * 3];

// The name's letters on a 5 x 7 grid, one string per row, '#' inked.
struct NameGlyph {
    char c;
    // Seven rows, top to bottom; drawSetupPicture reads columns 0 to 4 of each, so every string
    // needs five characters.
    const char* rows[7];
};
// A character of the name with no entry here, such as its space, draws nothing but still takes its
// advance.
static const NameGlyph nameGlyphs[] = {
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#.#.#", "#..##", "#...#"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
};

// Stamps the name's glyphs as solid blocks into ink, blurs a copy into glow, then mixes both into
// RGB bytes. With 9 characters, advance 30 and scale 5, the text is 9 * 30 - 5 = 265 wide and 35
// high, so it starts at left (320 - 265) / 2 = 27 and top (160 - 35) / 2 = 62.
static void drawSetupPicture() {
    // The picture is built on the first paint only; later paints reuse setupPicture as it stands.
    static int drawn = 0;
    if (drawn) return;
    drawn = 1;
    const char* const name = "SORVEN 02";
    // Each grid cell is 5 pixels; a letter advances 6 cells, its 5 columns plus one blank column.
    const int scale = 5, advance = 6 * scale;
    const int length = (int)strlen(name);
    // The blank column after the last letter is not part of the text, hence the - scale.
    const int textWidth = length * advance - scale, textHeight = 7 * scale;
    const int left = (PICTURE_WIDTH - textWidth) / 2, top = (PICTURE_HEIGHT - textHeight) / 2;
    // Static storage starts at zero, so every pixel not stamped stays unlit; the drawn guard means
    // it is written only once.
    static float ink[PICTURE_WIDTH * PICTURE_HEIGHT];
    for (int i = 0; i < length; i++) {
        for (const NameGlyph& glyph : nameGlyphs) {
            if (glyph.c != name[i]) continue;
            for (int r = 0; r < 7; r++)
                for (int k = 0; k < 5; k++) {
                    // Only '#' cells are stamped; any other character in a row leaves the cell
                    // dark.
                    if (glyph.rows[r][k] != '#') continue;
                    // A hair of black between the blocks, so the grid reads as lettering.
                    for (int y = 0; y < scale - 1; y++)
                        for (int x = 0; x < scale - 1; x++)
                            ink[(top + r * scale + y) * PICTURE_WIDTH + left + i * advance +
                                k * scale + x] = 1.0f;
                }
        }
    }
    // The glow: the ink spread by a box blur run three times (close to a Gaussian).
    static float glow[PICTURE_WIDTH * PICTURE_HEIGHT], spread[PICTURE_WIDTH * PICTURE_HEIGHT];
    // The blur works on a copy, so ink keeps the sharp letters for the final mix.
    memcpy(glow, ink, sizeof glow);
    // A radius of 5 averages a window of 11 pixels per direction.
    const int radius = 5;
    // Each pass blurs rows into spread, then columns back into glow; the two 1-D passes together
    // act as one square box.
    for (int pass = 0; pass < 3; pass++) {
        for (int y = 0; y < PICTURE_HEIGHT; y++)
            for (int x = 0; x < PICTURE_WIDTH; x++) {
                float sum = 0.0f;
                // Samples outside the picture add nothing, but the sum is still divided by 11, so
                // the glow fades towards the picture's edges as if black lay beyond.
                for (int d = -radius; d <= radius; d++) {
                    int xx = x + d;
                    if (xx >= 0 && xx < PICTURE_WIDTH) sum += glow[y * PICTURE_WIDTH + xx];
                }
                spread[y * PICTURE_WIDTH + x] = sum / (2 * radius + 1);
            }
        for (int y = 0; y < PICTURE_HEIGHT; y++)
            for (int x = 0; x < PICTURE_WIDTH; x++) {
                float sum = 0.0f;
                for (int d = -radius; d <= radius; d++) {
                    int yy = y + d;
                    if (yy >= 0 && yy < PICTURE_HEIGHT) sum += spread[yy * PICTURE_WIDTH + x];
                }
                glow[y * PICTURE_WIDTH + x] = sum / (2 * radius + 1);
            }
    }
    for (int p = 0; p < PICTURE_WIDTH * PICTURE_HEIGHT; p++) {
        // The glow is brightened by 1.6; ink is 0 or 1.
        float g = glow[p] * 1.6f, v = ink[p];
        // Worked values: an unlit pixel with glow 0.25 gives g 0.4 and RGB 0.12, 0.22, 0.40,
        // stored as bytes 30, 56, 102. A lit pixel with glow 0.5 exceeds 1 in every channel and
        // clamps to white.
        float rgb[3] = {0.30f * g + v * 0.92f, 0.55f * g + v * 0.96f, 1.00f * g + v};
        for (int c = 0; c < 3; c++)
            setupPicture[p * 3 + c] = (unsigned char)(255.0f * (rgb[c] > 1.0f ? 1.0f : rgb[c]));
    }
}

// The position of each name is its aspect code, 0 4:3, 1 16:10, 2 16:9, the same codes
// brixDialogStoreChoice, brixNearestAspect and brixParseAspect use.
static const char* const aspectNames[] = {"4:3", "16:10", "16:9"};
// Fixed codes of the aspect list's steps: appending each item and setting its data.
static const char* const aspectAddErrors[] = {"Error 7989", "Error 8661", "Error 8491"};
// Indexed by aspect code like aspectNames; all three arrays have one entry per code.
static const char* const aspectDataErrors[] = {"Error 7619", "Error 6561", "Error 9914"};

// Compares size, depth and refresh rate only; two devices with equal modes count as the same mode.
static int sameMode(const SysDisplayMode* a, const SysDisplayMode* b) {
    return a->width == b->width && a->height == b->height && a->bitsPerPixel == b->bitsPerPixel &&
           a->refreshRate == b->refreshRate;
}

// Example: 640 x 480 at 32 bpp is listed, 800 x 600 at 16 bpp is not, and 1920 x 1080 at 32 bpp is
// listed only when it equals the desktop's mode.
int brixDialogModeListed(const SysDisplayMode* mode, const SysDisplayMode* desktop) {
    if (mode->width <= 639 || mode->bitsPerPixel <= 31) return 0;
    // With desktop null only the height rule can admit a mode.
    return mode->height <= 768 || (desktop && sameMode(mode, desktop));
}

// Builds one list entry. A refresh rate of 0 or less leaves out the Hz part, and snprintf cuts
// longer text to the 128-byte buffer.
static DialogMode dialogMode(const SysDisplayMode* mode, int index) {
    DialogMode item;
    if (mode->refreshRate > 0)
        snprintf(item.text, sizeof item.text, "%s: %d x %d, %d bpp %d Hz", mode->deviceName,
                 mode->width, mode->height, mode->bitsPerPixel, mode->refreshRate);
    else
        snprintf(item.text, sizeof item.text, "%s: %d x %d, %d bpp", mode->deviceName, mode->width,
                 mode->height, mode->bitsPerPixel);
    item.index = index;
    item.width = mode->width;
    item.height = mode->height;
    return item;
}

// Example: if the listed modes are 640 x 480, 800 x 600 and 1024 x 768, asking for 800 x 600
// returns 1, and asking for 0 x 0 returns 0, the 640 x 480 entry. With nothing listed and no
// usable desktop mode, wanted, vga and current all stay -1, which is returned.
int brixDialogListModes(BrixModeSource source, int wantWidth, int wantHeight,
                        std::vector<DialogMode>* modes) {
    SysDisplayMode desktop;
    // Index -1 asks the source for the desktop's mode; when that fails, the desktop is left out of
    // every test below.
    int haveDesktop = source(-1, &desktop);
    int wanted = -1, vga = -1, current = -1;
    SysDisplayMode mode;
    // Enumeration stops at the first index the source rejects. Rejected modes still use up an
    // index, so an entry's index is the source's index, not its position in the list.
    for (int index = 0; source(index, &mode); index++) {
        if (!brixDialogModeListed(&mode, haveDesktop ? &desktop : nullptr)) continue;
        // The size before push_back is the position the new entry will have.
        int position = (int)modes->size();
        // Later matches overwrite earlier ones, so the last matching mode wins.
        if (mode.width == wantWidth && mode.height == wantHeight) wanted = position;
        if (mode.width == 640 && mode.height == 480) vga = position;
        if (haveDesktop && sameMode(&mode, &desktop)) current = position;
        modes->push_back(dialogMode(&mode, index));
    }
    // Some drivers do not enumerate the mode the desktop runs in; it is always usable.
    if (current < 0 && haveDesktop && brixDialogModeListed(&desktop, &desktop)) {
        current = (int)modes->size();
        if (desktop.width == wantWidth && desktop.height == wantHeight) wanted = current;
        // Index -1 tells later code to ask the source for the desktop's mode again.
        modes->push_back(dialogMode(&desktop, -1));
    }
    // Preselection order: the wanted size, then 640 x 480, then the desktop's mode.
    if (wanted >= 0) return wanted;
    return vga >= 0 ? vga : current;
}

// Normalises each check value to 0 or 1 and stores it in its global; the mode index is stored as
// given, -1 included.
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
    // Any code outside 0 to 2 ends the program.
    default:
        brixFatal("Error 9218");
    }
}

// The command line's presets for the dialog; null: the dialog's own defaults.
static const ShowOptions* dialogOptions = nullptr;

// Runs on SYS_DLG_INIT. It sets the three checks and fills both lists, storing each item's
// enumeration index or aspect code as the item's data so runPressed never depends on item order.
static void initDialog(SysDialog* dialog) {
    const ShowOptions defaults;
    // With no command-line presets, a default-constructed ShowOptions gives the dialog's own
    // defaults.
    const ShowOptions* o = dialogOptions ? dialogOptions : &defaults;
    sysCheckSet(sysDialogControl(dialog, ID_FULLSCR), o->fullScreen != 0);
    sysCheckSet(sysDialogControl(dialog, ID_LOOP), o->loop);
    sysCheckSet(sysDialogControl(dialog, ID_FSAA), o->fsaa);

    SysControl* modeList = sysDialogControl(dialog, ID_MODES);
    if (!modeList) brixFatal("Error 7251");
    std::vector<DialogMode> modes;
    // selected is -1 when nothing is listed; then no item is selected, and the empty check below
    // stops the program.
    int selected = brixDialogListModes(sysEnumDisplayMode, o->modeWidth, o->modeHeight, &modes);
    for (int i = 0; i < (int)modes.size(); i++) {
        int item = sysListAddString(modeList, modes[i].text);
        if (item < 0) brixFatal("Error 5127");
        if (!sysListSetItemData(modeList, item, modes[i].index)) brixFatal("Error 1189");
        // The item data carries the index; larger ones are beyond what the list keeps.
        if (modes[i].index > 1023) brixFatal("Error 7661");
        // Only the preselected entry is selected; other failures above stop the program before
        // selection.
        if (i == selected && !sysListSetCurSel(modeList, item)) brixFatal("Error 8812");
    }
    // Checked after the loop, so a display with no usable mode ends here before the aspect list is
    // filled.
    if (modes.empty()) brixFatalf("Could not find any suitable display modes");

    SysControl* aspectList = sysDialogControl(dialog, ID_ASPECTS);
    if (!aspectList) brixFatal("Error 6109");
    SysDisplayMode desktop;
    // Preference order is the command line's code, then the shape nearest the desktop, then 4:3.
    // For example, a 1920 x 1080 desktop preselects code 2 and a 1280 x 1024 desktop preselects
    // code 0.
    int aspectSelected = o->aspectCode >= 0 ? o->aspectCode
                         : sysEnumDisplayMode(-1, &desktop)
                             ? brixNearestAspect(desktop.width, desktop.height)
                             : 0;
    for (int code = 0; code < 3; code++) {
        int item = sysListAddString(aspectList, aspectNames[code]);
        if (item < 0) brixFatal(aspectAddErrors[code]);
        if (!sysListSetItemData(aspectList, item, code)) brixFatal(aspectDataErrors[code]);
        if (code == aspectSelected && !sysListSetCurSel(aspectList, item)) brixFatal("Error 1231");
    }
}

// Runs when Run is pressed. It reads the checks and the selected items' data, stores them, and
// only then ends the dialog with 1, so whoever sees the result finds the settings already stored.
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

// Returns 1 for init and commands and 0 for paint, destroy and other messages.
int brixSetupDialogProc(SysDialog* dialog, unsigned message, int id) {
    switch (message) {
    case SYS_DLG_INIT:
        initDialog(dialog);
        return 1;
    case SYS_DLG_COMMAND:
        // Only Run and Exit end the dialog.
        if (id == ID_RUN)
            runPressed(dialog);
        else if (id == ID_EXIT)
            sysEndDialog(dialog, 0);
        // Everything else, Escape's cancel among it, leaves the dialog as it is.
        return 1;
    case SYS_DLG_PAINT:
        // The first paint builds the picture; it is drawn on every paint.
        drawSetupPicture();
        if (!sysDialogDrawPicture(dialog, setupPicture, PICTURE_WIDTH, PICTURE_HEIGHT))
            brixFatal("Error 1712");
        return 0;
    case SYS_DLG_DESTROY:
        // Closing the window ends the dialog with 0, the same result as Exit.
        sysEndDialog(dialog, 0);
        return 0;
    default:
        return 0;
    }
}

namespace {
// The async caller's completion callback and its user pointer, kept until setupDialogEnded. There
// is one instance, so a second brixStartSetupDialog replaces the first's values.
struct DialogRun {
    SysDialogDone done;
    void* user;
} dialogRun;

// Clears the presets, stops the program when the dialog could not open (negative result), and
// passes on 1 only for Run; any other result becomes 0.
void setupDialogEnded(void*, int result) {
    dialogOptions = nullptr;
    if (result < 0) brixFatal("Could not open the setup dialog: no display");
    dialogRun.done(dialogRun.user, result == 1 ? 1 : 0);
}
} // namespace

// The presets and callback are stored before the dialog starts, because the procedure and
// setupDialogEnded read them.
void brixStartSetupDialog(const ShowOptions* options, SysDialogDone done, void* user) {
    dialogOptions = options;
    dialogRun = DialogRun{done, user};
    sysDialogBoxAsync(&setupTemplate, brixSetupDialogProc, setupDialogEnded, nullptr);
}

// The modal form: the presets are valid only for the duration of sysDialogBox and are cleared
// before the result is checked.
int brixRunSetupDialog(const ShowOptions* options) {
    dialogOptions = options;
    int result = sysDialogBox(&setupTemplate, brixSetupDialogProc);
    dialogOptions = nullptr;
    if (result < 0) brixFatal("Could not open the setup dialog: no display");
    return result;
}

// Stores what Run would store without showing the dialog. Windowed with --mode 1000x700 and no
// such display mode, the window becomes 1000 x 700, the mode index becomes -1 and the aspect
// follows the window, about 1.43. The same size full screen is fatal.
void brixApplyOptionsWithoutDialog(const ShowOptions* o) {
    int full = o->fullScreen != 0;
    std::vector<DialogMode> modes;
    int selected = brixDialogListModes(sysEnumDisplayMode, o->modeWidth, o->modeHeight, &modes);
    // With nothing listed there is no enumeration index, so -1 is used.
    int modeIndex = selected >= 0 ? modes[selected].index : -1;
    // Zero means the window takes its size from the mode, not from --mode.
    windowWidth = windowHeight = 0;
    if (o->modeWidth > 0) {
        // The preselected entry counts only if it is exactly the requested size; otherwise it is
        // the 640 x 480 or desktop fallback.
        int listed = selected >= 0 && modes[selected].width == o->modeWidth &&
                     modes[selected].height == o->modeHeight;
        if (!full) {
            // A window takes any size, on the desktop's own colour depth.
            windowWidth = o->modeWidth;
            windowHeight = o->modeHeight;
            // A window size that is no display mode keeps no mode index.
            if (!listed) modeIndex = -1;
        } else if (!listed) {
            brixFatalf("The display offers no %d x %d mode for full screen; its modes are in "
                       "the setup dialog, or add --windowed",
                       o->modeWidth, o->modeHeight);
        }
    } else if (selected < 0) {
        brixFatalf("Could not find any suitable display modes");
    }
    // With no --aspect, 4:3 is stored first; a window may replace it just below.
    brixDialogStoreChoice(full, o->loop, o->fsaa, modeIndex,
                          o->aspectCode >= 0 ? o->aspectCode : 0);
    // A window has square pixels whatever the monitor's shape: the picture is letterboxed
    // to the window's own shape, unless the command line names one.
    SysDisplayMode mode;
    // True only for a window whose aspect the command line leaves open.
    aspectFollowsWindow = !full && o->aspectCode < 0;
    if (aspectFollowsWindow) {
        // The explicit window size is used first, else the chosen mode's size. Index -1 asks for
        // the desktop's mode; if that query fails, the stored aspect stays.
        if (windowWidth > 0)
            brixSetAspect(brixWindowAspect(windowWidth, windowHeight));
        else if (sysEnumDisplayMode(modeIndex, &mode))
            brixSetAspect(brixWindowAspect(mode.width, mode.height));
    }
}

// Example: 1280 x 720 gives 1.777, and 1000 x 700 gives about 1.43.
float brixWindowAspect(int width, int height) {
    // Square pixels either way: bars above and below in a window narrower than 16:9,
    // beside the picture in a wider one.
    return (float)width / (float)height;
}

// Example: 1280 x 1024 has shape 1.25. Its distances are |log(1.25 / 1.333)| = 0.065 to 4:3 and
// |log(1.25 / 1.6)| = 0.247 to 16:10, so code 0 is returned; 1920 x 1200 is exactly 16:10 and
// returns 1. A tie keeps the lower code because the test is strict.
int brixNearestAspect(int width, int height) {
    static const float ratios[] = {4.0f / 3.0f, 16.0f / 10.0f, 16.0f / 9.0f};
    // A size of zero or less has no shape; 4:3 is returned.
    if (width <= 0 || height <= 0) return 0;
    // Nearest as proportions: by the logarithm of the ratio of ratios.
    float shape = (float)width / (float)height;
    int best = 0;
    for (int code = 1; code < 3; code++)
        if (fabsf(logf(shape / ratios[code])) < fabsf(logf(shape / ratios[best]))) best = code;
    return best;
}
