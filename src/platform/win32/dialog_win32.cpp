// Win32 backend of the platform dialogs: the dialog is resource 101 of the program
// (sorven02.rc), run with DialogBoxParamA, and its real messages drive the engine's dialog
// procedure. The only file of the engine that calls the dialog and list-box API.
// The resource is the dialog's layout here; of the engine's template only the control ids
// matter, and its labels (SYS_CONTROL_LABEL), which the procedure never looks up, have no
// counterpart in it.
#include "platform/platform.h"

#include <windows.h>

enum { SETUP_DIALOG_RESOURCE = 101, SETUP_PICTURE_RESOURCE = 2001 };

// Where the picture goes in resource 101's client area, in pixels. The resource, not the
// engine's template, lays out the dialog on Windows: the template's picture position
// belongs to its own wider, labelled layout and would push the picture off this one.
enum { SETUP_PICTURE_X = 2, SETUP_PICTURE_Y = 2 };

struct SysDialog {
    SysDialogProc proc;
    HWND window;
    HDC paintDC; // only during SYS_DLG_PAINT
    int ended;
};

// A control is its window; the record type only keeps the engine from mixing them up.
static HWND controlWindow(SysControl* control) {
    return (HWND)control;
}

static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SysDialog* dialog = (SysDialog*)GetWindowLongPtrA(window, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        dialog = (SysDialog*)lParam;
        dialog->window = window;
        SetWindowLongPtrA(window, DWLP_USER, (LONG_PTR)dialog);
        return dialog->proc(dialog, SYS_DLG_INIT, 0);
    case WM_COMMAND:
        if (!dialog || dialog->ended) return TRUE;
        return dialog->proc(dialog, SYS_DLG_COMMAND, LOWORD(wParam));
    case WM_PAINT: {
        if (!dialog) return FALSE;
        PAINTSTRUCT paint;
        dialog->paintDC = BeginPaint(window, &paint);
        dialog->proc(dialog, SYS_DLG_PAINT, 0);
        dialog->paintDC = nullptr;
        EndPaint(window, &paint);
        return FALSE;
    }
    case WM_DESTROY:
        if (dialog) dialog->proc(dialog, SYS_DLG_DESTROY, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

void sysDialogBoxAsync(const SysDialogTemplate* t, SysDialogProc proc, SysDialogDone done,
                       void* user) {
    // DialogBoxParam is modal; the dialog has ended when sysDialogBox returns.
    int result = sysDialogBox(t, proc);
    if (done) done(user, result);
}

int sysDialogBox(const SysDialogTemplate*, SysDialogProc proc) {
    SysDialog dialog = {proc, nullptr, nullptr, 0};
    INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(SETUP_DIALOG_RESOURCE), nullptr,
                        dialogProc, (LPARAM)&dialog);
    return result == -1 ? -1 : (int)result;
}

void sysEndDialog(SysDialog* dialog, int result) {
    // The first end stands: the WM_DESTROY that follows it must not change the result.
    if (dialog->ended) return;
    dialog->ended = 1;
    EndDialog(dialog->window, result);
}

SysControl* sysDialogControl(SysDialog* dialog, int id) {
    if (!dialog || !dialog->window) return nullptr;
    return (SysControl*)GetDlgItem(dialog->window, id);
}

int sysListAddString(SysControl* list, const char* text) {
    if (!list || !text) return -1;
    LRESULT item = SendMessageA(controlWindow(list), LB_ADDSTRING, 0, (LPARAM)text);
    return item < 0 ? -1 : (int)item;
}

int sysListSetItemData(SysControl* list, int item, int data) {
    if (!list) return 0;
    return SendMessageA(controlWindow(list), LB_SETITEMDATA, (WPARAM)item, (LPARAM)data) != LB_ERR;
}

int sysListSetCurSel(SysControl* list, int item) {
    if (!list || item < 0) return 0;
    return SendMessageA(controlWindow(list), LB_SETCURSEL, (WPARAM)item, 0) != LB_ERR;
}

int sysListGetCurSel(SysControl* list) {
    if (!list) return -1;
    LRESULT item = SendMessageA(controlWindow(list), LB_GETCURSEL, 0, 0);
    return item < 0 ? -1 : (int)item;
}

int sysListGetItemData(SysControl* list, int item, int* data) {
    // LB_ERR is also a valid item data (-1), so the item is checked against the count.
    if (!list || item < 0 || item >= sysListCount(list)) return 0;
    *data = (int)SendMessageA(controlWindow(list), LB_GETITEMDATA, (WPARAM)item, 0);
    return 1;
}

int sysListCount(SysControl* list) {
    if (!list) return 0;
    LRESULT n = SendMessageA(controlWindow(list), LB_GETCOUNT, 0, 0);
    return n < 0 ? 0 : (int)n;
}

void sysCheckSet(SysControl* check, int checked) {
    if (check)
        SendMessageA(controlWindow(check), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int sysCheckGet(SysControl* check) {
    return check && SendMessageA(controlWindow(check), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int sysDialogDrawPicture(SysDialog* dialog, const unsigned char*, int, int) {
    // The picture is compiled into the program as bitmap 2001, drawn in its own size at the
    // resource's picture position.
    if (!dialog || !dialog->paintDC) return 0;
    HBITMAP picture =
        LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(SETUP_PICTURE_RESOURCE));
    if (!picture) return 0;
    BITMAP info;
    int ok = GetObjectA(picture, sizeof info, &info) != 0;
    HDC memory = ok ? CreateCompatibleDC(dialog->paintDC) : nullptr;
    if (memory) {
        HGDIOBJ previous = SelectObject(memory, picture);
        ok = BitBlt(dialog->paintDC, SETUP_PICTURE_X, SETUP_PICTURE_Y, info.bmWidth, info.bmHeight,
                    memory, 0, 0, SRCCOPY) != 0;
        SelectObject(memory, previous);
        DeleteDC(memory);
    } else {
        ok = 0;
    }
    DeleteObject(picture);
    return ok;
}
