// Dialogs and message boxes: the engine describes the dialog (caption, picture, controls
// with ids, positions in dialog units) and handles its messages in a procedure, as a Win32
// dialog resource and procedure would; the backend builds it from the system's own toolkit
// and runs it. The operations mirror the list-box and check-box messages, and each reports
// failure so the caller can name the step that failed. Dialogs and boxes complete through
// a callback, so that a platform whose main thread must not wait can show them.
#pragma once

#include "platform/base.h"

// Completion of a dialog or a box: result is the dialog's (what the procedure gave
// sysEndDialog), or -1 when it could not be shown at all (no display); a box gives 1.
typedef void (*SysDialogDone)(void* user, int result);

enum { SYS_ICON_ERROR = 0x10, SYS_ICON_WARNING = 0x30 };

// A message box; the text also goes to stderr at once, so nothing is lost without a
// display. done (may be null) hears of its closing with 1; a backend that shows boxes
// modally completes inside the call.
void sysMessageBoxAsync(const char* text, const char* caption, int icon, SysDialogDone done,
                        void* user);
// The same, returning when the box is closed (modal), or at once with the text on stderr
// only where the platform cannot wait inside a call.
void sysMessageBox(const char* text, const char* caption, int icon);

struct SysDialog;
struct SysControl;

enum SysControlKind {
    SYS_CONTROL_LIST,           // single-selection list of strings, each with an int of data
    SYS_CONTROL_CHECK,          // check box
    SYS_CONTROL_BUTTON,         // push button
    SYS_CONTROL_DEFAULT_BUTTON, // push button pressed by Enter
    SYS_CONTROL_LABEL           // static text, left-aligned; never focused
};

struct SysControlTemplate {
    int id;
    SysControlKind kind;
    const char* text;
    int x, y, width, height; // dialog units: 1/4 of the font's average width, 1/8 of its height
    int tabStop;             // reached with Tab, in template order
};

struct SysDialogTemplate {
    const char* caption;
    int width, height; // dialog units
    // A picture painted at (pictureX, pictureY) pixels; the procedure draws it on
    // SYS_DLG_PAINT with sysDialogDrawPicture.
    int pictureX, pictureY, pictureWidth, pictureHeight;
    const SysControlTemplate* controls;
    int controlCount;
};

// Dialog messages, numbered as on Win32.
enum {
    SYS_DLG_DESTROY = 0x0002,
    SYS_DLG_PAINT = 0x000F,
    SYS_DLG_INIT = 0x0110,
    SYS_DLG_COMMAND = 0x0111 // id: the control; SYS_DLG_CANCEL for Escape
};
enum { SYS_DLG_CANCEL = 2 };

// id is the control of a command, 0 otherwise. The result is the procedure's own, as on
// Win32; the platform does not use it.
typedef int (*SysDialogProc)(SysDialog* dialog, unsigned message, int id);

// Shows the dialog and returns; done hears of its result once the procedure has called
// sysEndDialog and the dialog is destroyed (the display server done with it, so the show's
// window never appears beside it). A backend whose toolkit runs dialogs modally may run it
// to the end inside this call and complete there; the caller expects either.
void sysDialogBoxAsync(const SysDialogTemplate* dialogTemplate, SysDialogProc proc,
                       SysDialogDone done, void* user);
// The same run modally: returns the result when the dialog has ended. SYS_UNAVAILABLE where
// the platform cannot wait inside a call (its main thread must return to it every frame).
int sysDialogBox(const SysDialogTemplate* dialogTemplate, SysDialogProc proc);
void sysEndDialog(SysDialog* dialog, int result);

// The control with this id, or null.
SysControl* sysDialogControl(SysDialog* dialog, int id);

// List controls. Items stay in the order they are added.
int sysListAddString(SysControl* list, const char* text);      // the item's position, -1 on failure
int sysListSetItemData(SysControl* list, int item, int data);  // 1, or 0 on failure
int sysListSetCurSel(SysControl* list, int item);              // 1, or 0 on failure
int sysListGetCurSel(SysControl* list);                        // -1 when nothing is selected
int sysListGetItemData(SysControl* list, int item, int* data); // 1, or 0 on failure
int sysListCount(SysControl* list);

// Check boxes.
void sysCheckSet(SysControl* check, int checked);
int sysCheckGet(SysControl* check);

// Only while handling SYS_DLG_PAINT: draws width x height RGB pixels (top row first) at
// the template's picture position. 1, or 0 on failure.
int sysDialogDrawPicture(SysDialog* dialog, const unsigned char* rgb, int width, int height);
