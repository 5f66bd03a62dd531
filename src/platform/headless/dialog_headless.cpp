// The headless backend's dialogs, answered without a person: the controls live in memory,
// the procedure fills them as it would on a screen, and then the default button is pressed
// (the show's "Run"), so the choices are those the command line preset. With
// BRIX_HEADLESS_DIALOG=exit the other push button is pressed instead. A dialog completes
// on the loop's next turn, after the call that showed it has returned, as on a platform
// whose dialogs do not block.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

struct SysControl {
    int id;
    SysControlKind kind;
    std::vector<std::string> items;
    std::vector<int> data;
    int selected = -1;
    int checked = 0;
};

struct SysDialog {
    SysDialogProc proc;
    std::vector<SysControl> controls;
    int ended = 0;
    int result = 0;
};

namespace {

struct Pending {
    const SysDialogTemplate* dialogTemplate;
    SysDialogProc proc;
    SysDialogDone done;
    void* user;
};
std::vector<Pending> pending;

int runDialog(const SysDialogTemplate* t, SysDialogProc proc) {
    SysDialog dialog;
    dialog.proc = proc;
    for (int i = 0; i < t->controlCount; i++) {
        SysControl c;
        c.id = t->controls[i].id;
        c.kind = t->controls[i].kind;
        dialog.controls.push_back(c);
    }
    proc(&dialog, SYS_DLG_INIT, 0);
    if (!dialog.ended) proc(&dialog, SYS_DLG_PAINT, 0);
    const char* answer = getenv("BRIX_HEADLESS_DIALOG");
    int exitAnswer = answer && !strcmp(answer, "exit");
    for (int i = 0; i < t->controlCount && !dialog.ended; i++) {
        SysControlKind kind = t->controls[i].kind;
        if (kind == (exitAnswer ? SYS_CONTROL_BUTTON : SYS_CONTROL_DEFAULT_BUTTON))
            proc(&dialog, SYS_DLG_COMMAND, t->controls[i].id);
    }
    proc(&dialog, SYS_DLG_DESTROY, 0);
    return dialog.ended ? dialog.result : 0;
}

} // namespace

int headlessAnswerDialog() {
    if (pending.empty()) return 0;
    Pending p = pending.front();
    pending.erase(pending.begin());
    int result = runDialog(p.dialogTemplate, p.proc);
    if (p.done) p.done(p.user, result);
    return 1;
}

void sysDialogBoxAsync(const SysDialogTemplate* t, SysDialogProc proc, SysDialogDone done,
                       void* user) {
    pending.push_back(Pending{t, proc, done, user});
}

int sysDialogBox(const SysDialogTemplate*, SysDialogProc) {
    // Dialogs complete on the loop's turn; a call cannot wait for one.
    return SYS_UNAVAILABLE;
}

void sysEndDialog(SysDialog* dialog, int result) {
    // The first end stands: the procedure ends again on its destruction, as a closed
    // dialog does.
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
    list->items.push_back(text);
    list->data.push_back(0);
    return (int)list->items.size() - 1;
}

int sysListSetItemData(SysControl* list, int item, int data) {
    if (!list || item < 0 || item >= (int)list->data.size()) return 0;
    list->data[(size_t)item] = data;
    return 1;
}

int sysListSetCurSel(SysControl* list, int item) {
    if (!list || item < 0 || item >= (int)list->items.size()) return 0;
    list->selected = item;
    return 1;
}

int sysListGetCurSel(SysControl* list) {
    return list ? list->selected : -1;
}

int sysListGetItemData(SysControl* list, int item, int* data) {
    if (!list || item < 0 || item >= (int)list->data.size()) return 0;
    *data = list->data[(size_t)item];
    return 1;
}

int sysListCount(SysControl* list) {
    return list ? (int)list->items.size() : 0;
}

void sysCheckSet(SysControl* check, int checked) {
    if (check) check->checked = checked != 0;
}

int sysCheckGet(SysControl* check) {
    return check ? check->checked : 0;
}

int sysDialogDrawPicture(SysDialog*, const unsigned char*, int, int) {
    // Nothing to paint on.
    return 1;
}

void sysMessageBoxAsync(const char* text, const char* caption, int icon, SysDialogDone done,
                        void* user) {
    sysMessageBox(text, caption, icon);
    if (done) done(user, 1);
}

void sysMessageBox(const char* text, const char* caption, int icon) {
    // The box would say no more than stderr does.
    fprintf(stderr, "%s: %s: %s\n", caption, icon == SYS_ICON_ERROR ? "error" : "warning", text);
    fflush(stderr);
}
