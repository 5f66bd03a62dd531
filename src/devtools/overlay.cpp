// The developer overlay: two 128 x 128 text panels drawn with a built-in 4 x 8 font.
#include "devtools/overlay.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/immediate.h"
#include "render/renderer.h"
#include "render/state.h"
#include "render/textures.h"
#include "render/texunit.h"
#include "resources/boxfilter.h"
#include "resources/gentex.h"
#include "core/math.h"

// One word per character code: row r (0 at the top) is the nibble at bits 31-4r..28-4r,
// the leftmost pixel in its highest bit. Only letters, digits and '@' have glyphs.
const unsigned int overlayFont[256] = {
    // 0 .. 47: control codes, blank and punctuation are empty.
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 48 .. 57: digits
    0x06AAAC00, 0x04C44400, 0x04248E00, 0x0C242C00, 0x08AE2200, 0x0E8C2C00, 0x048CA400, 0x0E244400,
    0x04A4A400, 0x04A62400,
    // 58 .. 63
    0, 0, 0, 0, 0, 0,
    // 64 .. 77: '@', A .. M
    0x04AA8400, 0x04AEAA00, 0x0CACAC00, 0x06888600, 0x0CAAAC00, 0x0E8C8E00, 0x0E8C8800, 0x068AA600,
    0x0AAEAA00, 0x04444400, 0x02222C00, 0x0AACAA00, 0x08888E00, 0x0AEEAA00,
    // 78 .. 90: N .. Z
    0x0AEEEA00, 0x04AAA400, 0x0CAC8800, 0x04AAA600, 0x0CACAA00, 0x0E8E2E00, 0x0E444400, 0x0AAAA400,
    0x0AAA4400, 0x0AAEEA00, 0x0AA4AA00, 0x0AA44400, 0x0E248E00,
    // 91 .. 96
    0, 0, 0, 0, 0, 0,
    // 97 .. 109: a .. m
    0x0426A600, 0x088CA400, 0x00068600, 0x0226A400, 0x004E8600, 0x02464440, 0x0004A6C0, 0x088CAA00,
    0x04044400, 0x04044480, 0x088ACA00, 0x04444200, 0x000CEA00,
    // 110 .. 122: n .. z
    0x000CAA00, 0x0004A400, 0x0004AC80, 0x0004A620, 0x00068800, 0x00064C00, 0x04644300, 0x000AA600,
    0x000AA400, 0x000AE600, 0x000A4A00, 0x000A4400, 0x000C4600,
    // 123 .. 255 are empty.
};

// Glyphs are 4 pixels wide and 8 tall, so a 5-pixel advance leaves one blank column and a 9-pixel
// line leaves one blank row; STATS_LINE bounds each statistics line, and snprintf cuts longer
// text.
enum { CANVAS_SIZE = 128, GLYPH_ADVANCE = 5, LINE_ADVANCE = 9, STATS_LINE = 50 };

// A 128 x 128 one-byte atlas of 16 x 16 cells, each 8 x 8: character c sits at column (c % 16) * 8
// and row (c / 16) * 8, its glyph in the cell's left 4 pixels, so 'A' (65) lies at (8, 32).
unsigned char overlayAtlas[CANVAS_SIZE * CANVAS_SIZE];
// RGBA canvases that printLine writes and drawPanel uploads; all four bytes of a pixel get the
// same value, 255 on glyph pixels.
unsigned char statsCanvas[CANVAS_SIZE * CANVAS_SIZE * 4];
unsigned char textCanvas[CANVAS_SIZE * CANVAS_SIZE * 4];
int statsLineCount = 0;
int textLineCount = 0;
Texture* statsTexture = nullptr;
Texture* textTexture = nullptr;

static char printBuffer[8000];

static double previousClock = 0.0;
static int clockRunning = 0; // previousClock is the last running frame's
// Count and sum of the per-frame rates; averageRate is their mean, not frames over elapsed time.
static int ratesSummed = 0;
static double lastRate = 0.0;
static double rateSum = 0.0;
static double averageRate = 0.0;

void brixInitOverlay() {
    memset(overlayAtlas, 0, sizeof overlayAtlas);
    for (int c = 0; c < 256; c++) {
        int cellX = (c % 16) * 8, cellY = (c / 16) * 8;
        for (int r = 0; r < 8; r++) {
            for (int k = 0; k < 4; k++) {
                int bit = 31 - 4 * r - k;
                overlayAtlas[(cellY + r) * CANVAS_SIZE + cellX + k] =
                    (overlayFont[c] >> bit) & 1u ? 255 : 0;
            }
        }
    }
    Vec3 one = brixMakeVec3(1.0f, 1.0f, 1.0f);
    // Both panels get their 128 x 128 textures here, so brixInitOverlay has to run before any
    // panel is drawn, since each draw uploads into them.
    textTexture = brixSolidTexture(CANVAS_SIZE, CANVAS_SIZE, 0, 0, 0, 0, one, 0);
    statsTexture = brixSolidTexture(CANVAS_SIZE, CANVAS_SIZE, 0, 0, 0, 0, one, 0);
}

// The frame each canvas last printed in: the first line of a new frame starts over.
static unsigned statsFrame = ~0u;
static unsigned textFrame = ~0u;

static void printLine(unsigned char* canvas, int* lineCount, unsigned* frame, const char* text) {
    if (*frame != frameNumber) {
        *frame = frameNumber;
        *lineCount = 0;
    }
    if (*lineCount == 0) memset(canvas, 0, CANVAS_SIZE * CANVAS_SIZE * 4);
    int line = *lineCount;
    for (int i = 0; text[i]; i++) {
        unsigned char c = (unsigned char)text[i];
        int cellX = (c % 16) * 8, cellY = (c / 16) * 8;
        for (int r = 0; r < 8; r++) {
            for (int k = 0; k < 4; k++) {
                // Line n starts at y = 9n, so 14 lines fit whole and the 15th keeps its top 2
                // rows; characters sit 5 apart, so 25 fit whole and the 26th shows 3 columns;
                // pixels past 127 are dropped, not wrapped.
                int x = GLYPH_ADVANCE * i + k, y = LINE_ADVANCE * line + r;
                if (x >= CANVAS_SIZE || y >= CANVAS_SIZE) continue;
                unsigned char v = overlayAtlas[(cellY + r) * CANVAS_SIZE + cellX + k];
                memset(canvas + 4 * (y * CANVAS_SIZE + x), v, 4);
            }
        }
    }
    *lineCount = line + 1;
}

void brixOverlayPrint(const char* text) {
    printLine(textCanvas, &textLineCount, &textFrame, text);
}

void brixOverlayPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf truncates at 7999 characters; far fewer fit on the canvas.
    vsnprintf(printBuffer, sizeof printBuffer, format, args);
    va_end(args);
    brixOverlayPrint(printBuffer);
}

void brixUploadRGBA(Texture* texture, unsigned char* pixels) {
    brixBindTexture(texture, 0);
    int w = texture->width, h = texture->height;
    // A texture without mipmaps takes the pixels as level 0 only; otherwise brixBuildBoxMipmaps
    // receives them with the texture's size.
    if (texture->unitFlags & BRIX_TU_NO_MIPMAPS) {
        brixTexImage(0, BRIX_FORMAT_RGBA8, w, h, pixels);
        return;
    }
    brixBuildBoxMipmaps(w, h, pixels);
}

// Lays a canvas texture over a 128 x 128 pixel corner of the picture: white text
// brightens what lies beneath, black leaves it unchanged.
static void drawPanel(Texture* texture, unsigned char* canvas, bool top) {
    brixUploadRGBA(texture, canvas);
    brixSetOrtho2D();
    brixBindTexture(texture, BRIX_TU_NEAREST);
    if (top) brixDisable(BRIX_CAP_TEXTURE_1D);
    brixDisable(BRIX_CAP_LIGHTING | BRIX_CAP_FOG | BRIX_CAP_DEPTH_TEST | BRIX_CAP_CULL_FACE |
                BRIX_CAP_TEXGEN_S | BRIX_CAP_TEXGEN_T);
    brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    brixEnable(BRIX_CAP_BLEND);
    // Per channel this gives src + dst * (1 - src).
    brixBlendFunc(BRIX_FACTOR_ONE, BRIX_FACTOR_ONE_MINUS_SRC_COLOR);
    // The picture spans 2 units, so 256 / width is 128 pixels: for a 640-wide picture w is 0.4,
    // and the panel runs from -1 to -0.6.
    float w = 256.0f / brixPictureWidth();
    float h = 256.0f / brixPictureHeight();
    // The stats panel hangs from the top edge; the text panel rests on the bottom edge.
    float y0 = top ? 1.0f - h : -1.0f, y1 = top ? 1.0f : h - 1.0f;
    brixBegin(BRIX_POLYGON);
    // Texture row t = 0, the canvas's first line, goes to the upper edge y1, so the text reads
    // downward.
    brixTexCoord2f(0, 1);
    brixVertex2f(-1.0f, y0);
    brixTexCoord2f(1, 1);
    brixVertex2f(w - 1.0f, y0);
    brixTexCoord2f(1, 0);
    brixVertex2f(w - 1.0f, y1);
    brixTexCoord2f(0, 0);
    brixVertex2f(-1.0f, y1);
    brixEnd();
}

void brixDrawStatsOverlay(float time, int held) {
    FramebufferBits bits = brixFramebufferBits();
    int depth = bits.depth, red = bits.red, green = bits.green, blue = bits.blue;
    int alpha = bits.alpha, stencil = bits.stencil;

    // A held picture has no rate of its own, and the frame after it is timed from itself
    // on, not across the hold.
    if (held) {
        clockRunning = 0;
    } else {
        double now = sysMilliseconds();
        if (clockRunning) {
            // A 20 ms frame gives 1000 / 20 = 50; the first running frame after start or after a
            // hold has no earlier clock and adds no rate.
            lastRate = 1000.0 / (float)(now - previousClock);
            rateSum += lastRate;
            averageRate = rateSum / ++ratesSummed;
        }
        previousClock = now;
        clockRunning = 1;
    }

    char line[STATS_LINE];
    // row counts 64 steps per second of time: 2.5 gives 32.
    snprintf(line, sizeof line, "time: %5.2f  row:%i", time, (int)floor(fmod(time, 1.0) * 64.0));
    printLine(statsCanvas, &statsLineCount, &statsFrame, line);
    if (held)
        snprintf(line, sizeof line, "fps: held");
    else
        snprintf(line, sizeof line, "fps: %6.4f avg:%6.4f", lastRate, averageRate);
    printLine(statsCanvas, &statsLineCount, &statsFrame, line);
    // vc and pc are the counters that brixDrawMesh adds to.
    snprintf(line, sizeof line, "vc:%i pc:%i", frameVertexCount, framePolygonCount);
    printLine(statsCanvas, &statsLineCount, &statsFrame, line);
    // bpp counts the colour bits only; alpha is shown on its own.
    snprintf(line, sizeof line, "bpp:%i  alpha:%i", (int)(red + green + blue), (int)alpha);
    printLine(statsCanvas, &statsLineCount, &statsFrame, line);
    snprintf(line, sizeof line, "zbuffer:%i  stencil:%i", (int)depth, (int)stencil);
    printLine(statsCanvas, &statsLineCount, &statsFrame, line);
    snprintf(line, sizeof line, "renderer:%s", brixRendererName());
    printLine(statsCanvas, &statsLineCount, &statsFrame, line);

    // The six lines just printed are uploaded and drawn in the same call.
    drawPanel(statsTexture, statsCanvas, true);
}

void brixDrawTextOverlay() {
    drawPanel(textTexture, textCanvas, false);
}
