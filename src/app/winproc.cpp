/*
 * Handles the show window's messages and writes developer files. A destroy ends the message loop,
 * a resize is passed on, and a paint or any key asks for a redraw; Pause, Escape, Page Up, Page
 * Down and Home then hold, quit or move the music. The tick and camera tables are written as C
 * initialisers, and each capture saves the framebuffer as a 24-bit BMP under the next counter
 * number.
 */
#include "app/winproc.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "app/window.h"
#include "audio/music.h"
#include "render/state.h"

int ticktable[TICK_CAPACITY];
int tickCount = 0;
Splinept camera[CAMERA_KEY_CAPACITY];
int cameraKeyCount = 0;
int captureCounter = 0;

long brixWindowProc(SysWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message == SYS_WM_DESTROY) {
        // While the window is torn down to make way for the multisample one, its destroy must not
        // end the program.
        if (!recreatingWindow) sysPostQuitMessage(0);
    } else if (message == SYS_WM_SIZE) {
        brixWindowResized(sysSizeWidth(lParam), sysSizeHeight(lParam));
    } else if (message == SYS_WM_PAINT) {
        brixWantRedraw();
    } else if (message == SYS_WM_KEYDOWN) {
        brixWantRedraw();
        switch (wParam) {
        case SYS_VK_PAUSE:
            // Pause toggles: from running it holds at the current music time, and a second press,
            // with heldTime nonzero, resumes.
            heldTime = heldTime == 0.0f ? brixMusicTime() : 0.0f;
            break;
        case SYS_VK_ESCAPE:
            if (tickCount > 0) brixWriteTicks();
            quitCounter++;
            break;
        case SYS_VK_PRIOR:
            // Steps by whole patterns from the floor of the time: at 3.4, Page Up seeks to 2 and
            // Page Down to 4.
            brixMusicSeek((float)((int)floorf(brixMusicTime()) - 1));
            break;
        case SYS_VK_NEXT:
            brixMusicSeek((float)((int)floorf(brixMusicTime()) + 1));
            break;
        case SYS_VK_HOME:
            brixMusicSeek(0.0f);
            break;
        default:
            break;
        }
    }
    return sysDefWindowProc(window, message, wParam, lParam);
}

void brixWriteTicks() {
    FILE* f = fopen("ticks.inc", "w");
    if (!f) return;
    fprintf(f, "static int ticktable[]={\n");
    for (int i = 0; i < tickCount; i++)
        fprintf(f, " 64*%i + %i,\n", ticktable[i] / 64, ticktable[i] % 64);
    fprintf(f, "};\n");
    fclose(f);
}

void brixWritePath() {
    FILE* f = fopen("path.inc", "w");
    if (!f) return;
    fprintf(f, "static Splinept camera[]={\n");
    for (int i = 0; i < cameraKeyCount; i++)
        fprintf(f, "  {%i, %15.7f, %15.7f, %15.7f},\n", i, camera[i].x, camera[i].y, camera[i].z);
    fprintf(f, "};\n");
    fclose(f);
}

static void putLE(std::vector<unsigned char>& out, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++)
        out[at + i] = (unsigned char)(v >> (8 * i));
}

void brixCaptureFrame() {
    // Width 101 gives 303 bytes, rounded up to 304.
    int rowBytes = (screenWidth * 3 + 3) & ~3; // GL's default pack alignment of 4
    uint32_t imageSize = (uint32_t)rowBytes * (uint32_t)screenHeight;
    std::vector<unsigned char> file(54 + imageSize, 0);
    brixReadPixels(screenX, screenY, screenWidth, screenHeight, 3, 4, file.data() + 54);
    // Swaps the first and third byte of each pixel, since BMP stores blue first.
    for (int y = 0; y < screenHeight; y++) {
        unsigned char* p = file.data() + 54 + (size_t)y * rowBytes;
        for (int x = 0; x < screenWidth; x++, p += 3) {
            unsigned char r = p[0];
            p[0] = p[2];
            p[2] = r;
        }
    }
    file[0] = 'B';
    file[1] = 'M';
    putLE(file, 2, 54 + imageSize, 4);
    putLE(file, 10, 54, 4);
    putLE(file, 14, 40, 4);
    putLE(file, 18, (uint32_t)screenWidth, 4);
    putLE(file, 22, (uint32_t)screenHeight, 4);
    putLE(file, 26, 1, 2);
    putLE(file, 28, 24, 2);
    putLE(file, 34, imageSize, 4);

    char name[32];
    snprintf(name, sizeof name, "tuk%05i.bmp", captureCounter);
    FILE* f = fopen(name, "wb");
    if (f) {
        fwrite(file.data(), 1, file.size(), f);
        fclose(f);
    }
    // Counts on even when the file could not be opened.
    captureCounter++;
}
