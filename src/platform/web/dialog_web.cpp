// The web backend's dialogs and message boxes: HTML on the page (page/page.js builds them
// from what is sent here). The controls' state lives here, as the procedure reads it; the
// page reports the viewer's changes and presses back through the exported calls below, from
// its own event handlers, so a dialog that Run ends completes inside the click (which is
// what lets the page start sound and full screen).
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

// Per-control state that the procedure reads back: data holds one int per list item, in step with
// items, and selected stays -1 until a list item is chosen.
struct SysControl {
    int id;
    SysControlKind kind;
    std::vector<int> data;
    int items = 0;
    int selected = -1;
    int checked = 0;
};

// ended and result are set by sysEndDialog; painting is 1 only while the SYS_DLG_PAINT call runs,
// so pictures can be drawn only then.
struct SysDialog {
    SysDialogProc proc;
    std::vector<SysControl> controls;
    SysDialogDone done;
    void* user;
    int ended;
    int result;
    int painting;
};

namespace {

// The one dialog on the page; while it is set, a new asynchronous dialog is refused.
SysDialog* running = nullptr;

// clang-format off
EM_JS(void, webDialogOpen, (const char* caption, int pictureWidth, int pictureHeight), {
    Module.brixDialogOpen(UTF8ToString(caption), pictureWidth, pictureHeight);
});
EM_JS(void, webDialogAdd, (int id, int kind, const char* text, int x, int y, int width,
                           int height, int tabStop), {
    Module.brixDialogAdd(id, kind, UTF8ToString(text), x, y, width, height, tabStop);
});
EM_JS(void, webDialogShow, (), { Module.brixDialogShow(); });
EM_JS(void, webDialogClose, (), { Module.brixDialogClose(); });
EM_JS(void, webDialogListAdd, (int id, const char* text), {
    Module.brixDialogListAdd(id, UTF8ToString(text));
});
EM_JS(void, webDialogListSelect, (int id, int item), { Module.brixDialogListSelect(id, item); });
EM_JS(void, webDialogCheck, (int id, int checked), { Module.brixDialogCheck(id, checked); });
// Hands the page width * height * 3 bytes from the heap, so rgb must hold at least that many.
EM_JS(void, webDialogPicture, (const unsigned char* rgb, int width, int height), {
    Module.brixDialogPicture(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});
EM_JS(void, webMessage, (const char* text, const char* caption, int error), {
    if (Module.brixMessage) Module.brixMessage(UTF8ToString(text), UTF8ToString(caption), error);
});
// clang-format on

void finish(SysDialog* d) {
    // The procedure still gets the dialog while it is whole; running is cleared and done, user and
    // result are copied before the delete, so done may open the next dialog without touching freed
    // memory.
    d->proc(d, SYS_DLG_DESTROY, 0);
    webDialogClose();
    running = nullptr;
    SysDialogDone done = d->done;
    void* user = d->user;
    int result = d->result;
    delete d;
    if (done) done(user, result);
}

} // namespace

extern "C" {

// The viewer pressed a button (or Escape: SYS_DLG_CANCEL).
EMSCRIPTEN_KEEPALIVE void webDialogCommand(int id) {
    SysDialog* d = running;
    if (!d) return;
    // The procedure may end the dialog during the command; otherwise it stays open for the next
    // press.
    d->proc(d, SYS_DLG_COMMAND, id);
    if (d->ended) finish(d);
}

EMSCRIPTEN_KEEPALIVE void webDialogListChanged(int id, int item) {
    if (!running) return;
    SysControl* c = sysDialogControl(running, id);
    // An item outside the list is ignored and the old selection kept.
    if (c && item >= 0 && item < c->items) c->selected = item;
}

EMSCRIPTEN_KEEPALIVE void webDialogCheckChanged(int id, int checked) {
    if (!running) return;
    SysControl* c = sysDialogControl(running, id);
    // Stored as 0 or 1 whatever nonzero value the page sends.
    if (c) c->checked = checked != 0;
}

} // extern "C"

void sysDialogBoxAsync(const SysDialogTemplate* t, SysDialogProc proc, SysDialogDone done,
                       void* user) {
    // Only one dialog at a time: the second caller hears -1 at once, inside this call.
    if (running) {
        if (done) done(user, -1);
        return;
    }
    // Starts not ended, with result 0 and no painting.
    SysDialog* d = new SysDialog{proc, {}, done, user, 0, 0, 0};
    webDialogOpen(t->caption, t->pictureWidth, t->pictureHeight);
    for (int i = 0; i < t->controlCount; i++) {
        const SysControlTemplate& c = t->controls[i];
        SysControl control;
        control.id = c.id;
        control.kind = c.kind;
        d->controls.push_back(control);
        webDialogAdd(c.id, (int)c.kind, c.text ? c.text : "", c.x, c.y, c.width, c.height,
                     c.tabStop);
    }
    // Set before INIT so that a dialog ended there is finished through finish like any other.
    running = d;
    proc(d, SYS_DLG_INIT, 0);
    // A procedure that ends the dialog during INIT closes it before it is ever shown or painted.
    if (d->ended) {
        finish(d);
        return;
    }
    d->painting = 1;
    proc(d, SYS_DLG_PAINT, 0);
    d->painting = 0;
    webDialogShow();
}

int sysDialogBox(const SysDialogTemplate*, SysDialogProc) {
    // The page cannot wait inside a call.
    return SYS_UNAVAILABLE;
}

void sysEndDialog(SysDialog* dialog, int result) {
    // The first end wins; a later call cannot change the result.
    if (dialog->ended) return;
    dialog->ended = 1;
    dialog->result = result;
}

SysControl* sysDialogControl(SysDialog* dialog, int id) {
    for (SysControl& c : dialog->controls)
        if (c.id == id) return &c;
    return nullptr;
}

int sysListAddString(SysControl* list, const char* text) {
    if (!list || list->kind != SYS_CONTROL_LIST) return -1;
    list->data.push_back(0);
    webDialogListAdd(list->id, text);
    // Returns the new item's index: the third item added gets 2.
    return list->items++;
}

// Item data is 0 until set here.
int sysListSetItemData(SysControl* list, int item, int data) {
    if (!list || item < 0 || item >= list->items) return 0;
    list->data[(size_t)item] = data;
    return 1;
}

int sysListSetCurSel(SysControl* list, int item) {
    if (!list || item < 0 || item >= list->items) return 0;
    list->selected = item;
    // The page is told too, so what is shown matches what sysListGetCurSel returns.
    webDialogListSelect(list->id, item);
    return 1;
}

int sysListGetCurSel(SysControl* list) {
    return list ? list->selected : -1;
}

int sysListGetItemData(SysControl* list, int item, int* data) {
    if (!list || item < 0 || item >= list->items) return 0;
    *data = list->data[(size_t)item];
    return 1;
}

int sysListCount(SysControl* list) {
    return list ? list->items : 0;
}

void sysCheckSet(SysControl* check, int checked) {
    if (!check) return;
    check->checked = checked != 0;
    webDialogCheck(check->id, check->checked);
}

int sysCheckGet(SysControl* check) {
    return check ? check->checked : 0;
}

int sysDialogDrawPicture(SysDialog* dialog, const unsigned char* rgb, int width, int height) {
    // Outside the dialog's paint call nothing is drawn and 0 is returned.
    if (!dialog || !dialog->painting) return 0;
    webDialogPicture(rgb, width, height);
    return 1;
}

void sysMessageBoxAsync(const char* text, const char* caption, int icon, SysDialogDone done,
                        void* user) {
    // The overlay does not block, so done gets 1 straight after the message is shown.
    sysMessageBox(text, caption, icon);
    if (done) done(user, 1);
}

void sysMessageBox(const char* text, const char* caption, int icon) {
    // The text also goes to stderr; any icon other than an error is labelled a warning.
    fprintf(stderr, "%s: %s: %s\n", caption, icon == SYS_ICON_ERROR ? "error" : "warning", text);
    fflush(stderr);
    // The overlay stays on the page; nothing waits for it.
    webMessage(text, caption, icon == SYS_ICON_ERROR);
}
