// The Win32 backend under real Win32 messages: the setup dialog (resource 101) driven
// from a timer inside its own modal loop, the window procedure's message path and the
// silent audio device. Runs under Wine on an X server.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/options.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "../platform/silent_pace.h"

namespace {

// Control ids in the setup dialog, used with GetDlgItem and IsDlgButtonChecked to reach its
// controls.
enum {
    ID_RUN = 1001,
    ID_EXIT = 1002,
    ID_FULLSCR = 1003,
    ID_LOOP = 1004,
    ID_MODES = 1005,
    ID_ASPECTS = 1006,
    ID_FSAA = 102
};

// What the timer does once the dialog is up; the dialog's result is returned.
std::function<void(HWND)> dialogAction;

// brixRunSetupDialog blocks in the dialog's modal loop, so the test can only act from inside that
// loop, through this thread timer. It finds the dialog by the standard dialog class and the title
// BRIX. Until the dialog is visible it returns and waits for the next 50 ms tick. After that it
// kills the timer, so the action runs once.
void CALLBACK driveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA("#32770", "BRIX");
    if (!dialog || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    dialogAction(dialog);
}

// Returns what the dialog returns: 0 after Exit and 1 after Run, going by the tests below.
int runDialog(std::function<void(HWND)> action) {
    dialogAction = std::move(action);
    SetTimer(nullptr, 0, 50, driveDialog);
    static const ShowOptions noOptions;
    return brixRunSetupDialog(&noOptions);
}

std::vector<std::string> listTexts(HWND list) {
    std::vector<std::string> texts;
    int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        // Each row's text is read into a 256-byte buffer.
        char text[256] = {};
        SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
        texts.push_back(text);
    }
    return texts;
}

void click(HWND dialog, int id) {
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// A key pressed on the control with the focus, through the dialog's own loop.
void key(HWND dialog, WPARAM vk) {
    HWND focus = GetFocus();
    // Posted rather than sent, so the keys pass through the dialog's own message loop, where
    // IsDialogMessage handles Enter and Escape. 0xC0000000 sets the previous-state and transition
    // bits of a key release.
    PostMessageA(focus ? focus : dialog, WM_KEYDOWN, vk, 0);
    PostMessageA(focus ? focus : dialog, WM_KEYUP, vk, 0xC0000000);
}

void resetSettings() {
    // Each case starts from full screen on, loop off, FSAA off, no mode and the 4:3 factor.
    fullScreen = 1;
    loopMusic = 0;
    fsaaEnabled = 0;
    displayModeIndex = -1;
    aspectFactor = 0.75f;
}

TEST(SetupDialog, ListsTheOfferedModesAndStartsWithTheDefaults) {
    std::vector<DialogMode> expected;
    int selected = brixDialogListModes(sysEnumDisplayMode, 0, 0, &expected);
    ASSERT_FALSE(expected.empty()) << "the display offers no mode the dialog lists";

    std::vector<std::string> modes, aspects;
    int modeSel = -2, aspectSel = -2;
    std::vector<int> modeData;
    int checks[3] = {};
    // Everything is read inside the callback while the dialog is still up, because clicking Exit
    // ends it.
    int result = runDialog([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, ID_MODES);
        modes = listTexts(list);
        modeSel = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
        for (int i = 0; i < (int)modes.size(); i++)
            modeData.push_back((int)SendMessageA(list, LB_GETITEMDATA, (WPARAM)i, 0));
        HWND aspectList = GetDlgItem(dialog, ID_ASPECTS);
        aspects = listTexts(aspectList);
        aspectSel = (int)SendMessageA(aspectList, LB_GETCURSEL, 0, 0);
        checks[0] = (int)IsDlgButtonChecked(dialog, ID_FULLSCR);
        checks[1] = (int)IsDlgButtonChecked(dialog, ID_LOOP);
        checks[2] = (int)IsDlgButtonChecked(dialog, ID_FSAA);
        click(dialog, ID_EXIT);
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(modes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(modes[i], expected[i].text);
        EXPECT_EQ(modeData[i], expected[i].index);
    }
    // A negative index from brixDialogListModes means no row is selected, which LB_GETCURSEL
    // reports as LB_ERR.
    EXPECT_EQ(modeSel, selected < 0 ? LB_ERR : selected);
    EXPECT_EQ(aspects, (std::vector<std::string>{"4:3", "16:10", "16:9"}));
    EXPECT_EQ(aspectSel, 0);
    EXPECT_EQ(checks[0], BST_CHECKED);
    EXPECT_EQ(checks[1], BST_UNCHECKED);
    EXPECT_EQ(checks[2], BST_CHECKED);
}

TEST(SetupDialog, RunStoresWhatTheControlsShow) {
    std::vector<DialogMode> modes;
    brixDialogListModes(sysEnumDisplayMode, 0, 0, &modes);
    ASSERT_FALSE(modes.empty());
    // Row index of the last listed mode.
    const int last = (int)modes.size() - 1;
    struct Case {
        const char* name;
        std::vector<int> clicks; // check boxes toggled before Run
        int aspectItem;
        int modeItem;
        int fullScreen, loop, fsaa;
        float aspectFactor;
        // Clicks toggle the boxes from the dialog's starting state (full screen and FSAA on, loop
        // off). Aspect rows 0, 1 and 2 give factors 0.75, 0.9 and 1.0.
        bool enter; // press Enter instead of clicking Run
    } cases[] = {
        {"defaults", {}, 0, 0, 1, 0, 1, 0.75f, false},
        {"windowed, loop, 16:10", {ID_FULLSCR, ID_LOOP}, 1, 0, 0, 1, 1, 0.9f, false},
        {"no FSAA, 16:9, last mode", {ID_FSAA}, 2, last, 1, 0, 0, 1.0f, false},
        {"Enter presses Run", {ID_LOOP}, 0, last, 1, 1, 1, 0.75f, true},
    };
    for (const Case& c : cases) {
        resetSettings();
        int result = runDialog([&](HWND dialog) {
            for (int id : c.clicks)
                click(dialog, id);
            // LB_SETCURSEL does not notify the parent, so Run has to read the selection from the
            // controls themselves.
            SendMessageA(GetDlgItem(dialog, ID_ASPECTS), LB_SETCURSEL, (WPARAM)c.aspectItem, 0);
            SendMessageA(GetDlgItem(dialog, ID_MODES), LB_SETCURSEL, (WPARAM)c.modeItem, 0);
            if (c.enter) {
                // With the focus on the list box, Enter goes through the dialog's default-button
                // handling.
                SetFocus(GetDlgItem(dialog, ID_MODES));
                key(dialog, VK_RETURN);
            } else {
                click(dialog, ID_RUN);
            }
        });
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_EQ(fullScreen, c.fullScreen) << c.name;
        EXPECT_EQ(loopMusic, c.loop) << c.name;
        EXPECT_EQ(fsaaEnabled, c.fsaa) << c.name;
        EXPECT_FLOAT_EQ(aspectFactor, c.aspectFactor) << c.name;
        // The stored mode is the row's item data index from brixDialogListModes, not the row
        // number.
        EXPECT_EQ(displayModeIndex, modes[c.modeItem].index) << c.name;
    }
}

TEST(SetupDialog, EscapeLeavesItOpenAndThePictureIsPainted) {
    resetSettings();
    bool openAfterEscape = false;
    RECT client = {};
    // The 320 x 160 picture at (2, 2): its corners are black, the dialog's face around it
    // is not.
    struct Probe {
        int x, y;
        bool black;
        COLORREF seen;
    } probes[] = {
        {3, 3, true, 0},   {321, 161, true, 0}, {100, 60, true, 0},
        {0, 60, false, 0}, {323, 60, false, 0}, {100, 163, false, 0},
    };
    int result = runDialog([&](HWND dialog) {
        SetFocus(GetDlgItem(dialog, ID_MODES));
        key(dialog, VK_ESCAPE);
        // Let the dialog's loop take the key (and paint) before looking.
        for (int i = 0; i < 20; i++) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (!IsDialogMessageA(dialog, &m)) {
                    TranslateMessage(&m);
                    DispatchMessageA(&m);
                }
            }
            Sleep(10);
        }
        // Escape must leave the dialog open; the result of 0 comes from the Exit click that
        // follows.
        openAfterEscape = IsWindow(dialog) && IsWindowVisible(dialog);
        // Flushes any pending paint before GetPixel reads the window's device context.
        UpdateWindow(dialog);
        GetClientRect(dialog, &client);
        HDC dc = GetDC(dialog);
        for (Probe& p : probes)
            p.seen = GetPixel(dc, p.x, p.y);
        ReleaseDC(dialog, dc);
        click(dialog, ID_EXIT);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(openAfterEscape);
    // The client area must be at least 322 wide for the right-hand probes to fall on the dialog.
    EXPECT_GE(client.right, 2 + 320) << "the picture does not fit the dialog";
    for (const Probe& p : probes) {
        if (p.black)
            EXPECT_EQ(p.seen, RGB(0, 0, 0)) << "picture at " << p.x << ", " << p.y;
        else
            EXPECT_NE(p.seen, RGB(0, 0, 0)) << "face at " << p.x << ", " << p.y;
    }
    EXPECT_EQ(fullScreen, 1) << "Escape stored nothing";
}

// The window procedure sees the system's messages with their Win32 numbers, and default
// handling of a close destroys the window.
std::vector<std::pair<unsigned, uintptr_t>> received;
// Records only key-down, close and destroy, and hands every message on to the default procedure.
long recordingProc(SysWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message == SYS_WM_KEYDOWN || message == SYS_WM_DESTROY || message == SYS_WM_CLOSE)
        received.push_back({message, wParam});
    return sysDefWindowProc(window, message, wParam, lParam);
}

TEST(Window, MessagesReachTheProcedure) {
    SysPixelFormat format = {32, 0, 16, 0, 0};
    SysWindow* window = sysCreateWindow("BRIX test", 0, 0, 64, 48, 0, &format, recordingProc);
    ASSERT_NE(window, nullptr);
    sysShowWindow(window);
    HWND hwnd = FindWindowA("BRIX", "BRIX test");
    ASSERT_NE(hwnd, nullptr);
    received.clear();
    PostMessageA(hwnd, WM_KEYDOWN, VK_NEXT, 0);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    // Win32 delivers the quit only once no other posted message waits, so the key and the close
    // are dispatched first.
    sysPostQuitMessage(0);
    bool quit = false;
    SysMessage msg;
    // Pumps for up to 200 rounds of 5 ms; the quit is a thread message, so it comes with no
    // window.
    for (int i = 0; i < 200 && !quit; i++) {
        while (sysPeekMessage(&msg)) {
            if (msg.message == SYS_WM_QUIT) {
                EXPECT_EQ(msg.window, nullptr);
                quit = true;
            }
            sysDispatchMessage(&msg);
        }
        Sleep(5);
    }
    EXPECT_TRUE(quit);
    std::vector<std::pair<unsigned, uintptr_t>> expected = {
        {SYS_WM_KEYDOWN, SYS_VK_NEXT}, {SYS_WM_CLOSE, 0}, {SYS_WM_DESTROY, 0}};
    EXPECT_EQ(received, expected);
    EXPECT_FALSE(IsWindow(hwnd));
    sysDestroyWindow(window); // a second destroy does nothing
    // Still three: the second destroy sent no further SYS_WM_DESTROY to the procedure.
    EXPECT_EQ(received.size(), expected.size());
}

// A window (not full screen) has a sizing border, and a new size reaches the procedure as
// SYS_WM_SIZE with the client area's pixels, which is what the picture is fitted to.
std::vector<std::pair<int, int>> sizes;
long sizeProc(SysWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    // Width and height come out of lParam through the platform's own decoders.
    if (message == SYS_WM_SIZE) sizes.push_back({sysSizeWidth(lParam), sysSizeHeight(lParam)});
    return sysDefWindowProc(window, message, wParam, lParam);
}

TEST(Window, AWindowCanBeResizedAndSaysItsNewSize) {
    SysPixelFormat format = {32, 0, 16, 0, 0};
    SysWindow* window = sysCreateWindow("BRIX sized", 0, 0, 64, 48, 0, &format, sizeProc);
    ASSERT_NE(window, nullptr);
    sysShowWindow(window);
    HWND hwnd = FindWindowA("BRIX", "BRIX sized");
    ASSERT_NE(hwnd, nullptr);
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME) << "no sizing border";
    RECT outer = {0, 0, 300, 100};
    // Turns the wanted 300 x 100 client area into the outer size for this style, so the client
    // area after resizing should be exactly 300 x 100.
    AdjustWindowRectEx(&outer, (DWORD)style, FALSE, 0);
    sizes.clear();
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    // SetWindowPos delivers the resulting SYS_WM_SIZE before it returns, so no message pump is
    // needed.
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), std::make_pair(300, 100));
    sysDestroyWindow(window);
}

TEST(Window, HeadlessContextDraws) {
    ASSERT_EQ(sysOpenHeadless(64, 48, 0), 1);
    EXPECT_NE(sysGLGetProcAddress("glActiveTextureARB"), nullptr);
    // wglGetProcAddress does not return GL 1.1 functions such as glClear, so sysGLGetProcAddress
    // has to find them some other way.
    EXPECT_NE(sysGLGetProcAddress("glClear"), nullptr) << "GL 1.1 entry points come too";
}

// The silent device: paused it never fills; playing, it consumes frames at its rate.
using silentpace::countingFill;

TEST(NullAudio, PlaysInRealTimeWithNoLatency) {
    // Set in this process before opening, so sysOpenAudio picks the null driver.
    _putenv("BRIX_AUDIO=null");
    SysAudioFormat format;
    int error = -1;
    // 44100 Hz with a buffer of 1024 frames; countingFill counts what the device pulls, and
    // expectRealTimePace checks that count against the rate.
    SysAudioDevice* device = sysOpenAudio(44100, 1024, countingFill, nullptr, &format, &error);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(error, SYS_AUDIO_OK);
    EXPECT_STREQ(sysAudioDriverName(), "null");
    silentpace::expectRealTimePace(device, format);
    EXPECT_STREQ(sysAudioDriverName(), "");
}

// Paths cross the platform as UTF-8 and reach Windows as UTF-16: a name outside the ANSI
// code page opens, and what is no regular file is named.
TEST(Files, Utf8PathsOpenAndOnlyRegularFilesAreTaken) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring folder = std::wstring(temp) + L"S\u00f6hne \u03a9 files";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring file = folder + L"\\data \u00e9t\u00e9.dat";
    FILE* w = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(w, nullptr);
    fputs("bytes", w);
    fclose(w);
    auto utf8 = [](const std::wstring& text) {
        char out[1024];
        // Length -1 converts the terminator too; the result must fit in 1024 bytes.
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
        return std::string(out);
    };

    char why[256] = "";
    FILE* f = sysOpenFile(utf8(file).c_str(), why, (int)sizeof why);
    ASSERT_NE(f, nullptr) << why;
    char got[8] = "";
    EXPECT_EQ(fread(got, 1, 5, f), 5u);
    EXPECT_STREQ(got, "bytes");
    fclose(f);
    // A directory is refused with its own reason; a missing file gets the C library's message for
    // a missing file.
    EXPECT_EQ(sysOpenFile(utf8(folder).c_str(), why, (int)sizeof why), nullptr);
    EXPECT_STREQ(why, "a directory");
    EXPECT_EQ(sysOpenFile(utf8(folder + L"\\none.dat").c_str(), why, (int)sizeof why), nullptr);
    EXPECT_STREQ(why, "No such file or directory");
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());

    // The executable's folder comes back as UTF-8 that names the same folder.
    char dir[4096];
    ASSERT_GT(sysExecutableDir(dir, (int)sizeof dir), 0);
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring moduleDir(module);
    // Cuts the module path at its last backslash to get its folder, which is then compared as
    // UTF-8.
    moduleDir.resize(moduleDir.rfind(L'\\'));
    EXPECT_EQ(std::string(dir), utf8(moduleDir));
}

} // namespace
