/*
 * Builds previews of generated pictures: a captioned contact sheet written as PNG, and 640 by 360
 * renderings of how a picture looks on an overlay quad, on a sky sphere, tiled, or multiplied over
 * marble. The previews sample through texel, which wraps coordinates as GL repeat textures do, on
 * top of the canvas sampling and resizing helpers. Pictures are floats in 0..1, and fromBytes
 * turns 8-bit RGB rows into that form.
 */
#include "contact.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib/image_io.h"
#include "text.h"

// Expects rgb to hold w * h * 3 bytes. Each byte is scaled by 1/255, so 255 becomes 1.0.
Image fromBytes(const std::vector<unsigned char>& rgb, int w, int h) {
    Image im = makeImage(w, h, {0, 0, 0});
    for (size_t k = 0; k < rgb.size(); k++)
        im.rgb[k] = rgb[k] / 255.f;
    return im;
}

bool writeSheet(const std::string& path, const std::vector<SheetEntry>& entries, Font* font) {
    // For example, five entries make two rows, 3 * 416 + 16 = 1264 wide and 2 * 444 + 16 = 904
    // high. With no entries the sheet is just the 16-pixel margin.
    const int cell = 400, pad = 16, caption = 28, columns = 3;
    const int rows = int(entries.size() + columns - 1) / columns;
    const int w = columns * (cell + pad) + pad, h = rows * (cell + caption + pad) + pad;
    Image sheet = makeImage(w, h, {0.16f, 0.16f, 0.17f});
    Gray text = makeGray(w, h, 0.f);
    for (size_t i = 0; i < entries.size(); i++) {
        const Image& src = entries[i].image;
        int cx = pad + int(i % columns) * (cell + pad);
        int cy = pad + int(i / columns) * (cell + caption + pad);
        // Fits the longer side to the cell and keeps the aspect: an 800 by 400 picture shrinks to
        // 400 by 200 and is centred with 100 pixels above and below.
        float scale = std::min(float(cell) / src.w, float(cell) / src.h);
        int tw = std::max(1, int(std::lround(src.w * scale)));
        int th = std::max(1, int(std::lround(src.h * scale)));
        Image small = resizeImage(src, tw, th);
        int ox = cx + (cell - tw) / 2, oy = cy + (cell - th) / 2;
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++)
                setPixel(sheet, ox + x, oy + y, getPixel(small, x, y));
        // Captions are drawn into a coverage mask and tinted in one pass at the end. The baseline
        // sits 20 pixels below the cell, inside the 28-pixel caption band.
        drawTextCentred(text, font, entries[i].caption, 15.f, 0.f, cx + cell * 0.5f,
                        cy + cell + 20.f);
    }
    addTinted(sheet, text, {0.9f, 0.9f, 0.9f});
    std::vector<unsigned char> bytes(sheet.rgb.size());
    for (size_t k = 0; k < bytes.size(); k++)
        bytes[k] = (unsigned char)std::lround(clamp01f(sheet.rgb[k]) * 255.f);
    return writePng(path, bytes.data(), w, h, 3);
}

static float fract(float x) {
    return x - std::floor(x);
}

// Texel lookup with the GL's conventions: s right, t along the stored rows (t = 0 is the
// first row), repeat wrapping.
static Rgb texel(const Image& im, float s, float t) {
    // fract puts both coordinates in 0..1 before scaling, and the wrapped bilinear sample blends
    // across the seam as repeat wrapping would.
    return sampleImage(im, fract(s) * im.w, fract(t) * im.h, true);
}

Image previewOverlay(const Image& picture, float zoom, float angleDegrees) {
    const int w = 640, h = 360;
    Image out = makeImage(w, h, {0, 0, 0});
    float a = angleDegrees * 3.14159265f / 180.f, ca = std::cos(a), sa = std::sin(a);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Normalized screen coordinates run -1..1 with y pointing up, so the top row has ny
            // near 1.
            float nx = 2.f * (x + 0.5f) / w - 1.f, ny = 1.f - 2.f * (y + 0.5f) / h;
            // The quad is stretched by 4/3 upwards whenever the angle is not zero.
            float qy = angleDegrees != 0.f ? ny / 1.3333334f : ny;
            float s = 0.5f * (nx + 1.f), t = 0.5f * (qy + 1.f);
            // Texture matrix, innermost first: centre, turn, zoom, uncentre, offset, scale.
            s -= 0.5f;
            t -= 0.5f;
            float rs = ca * s - sa * t, rt = sa * s + ca * t;
            rs = rs / zoom + 0.5f;
            // Dividing by a zoom above 1 shows a smaller part of the picture, enlarged. The added
            // 1 and the negation then shift and flip t, which texel's wrapping folds back into
            // 0..1.
            rt = rt / zoom + 0.5f + 1.f;
            rt *= -1.f;
            // A scene-like grey backdrop under the added picture.
            float back = 0.12f + 0.08f * float((x / 40 + y / 40) % 2);
            Rgb c = texel(picture, rs, rt) + Rgb{back, back, back};
            setPixel(out, x, y, {clamp01f(c.r), clamp01f(c.g), clamp01f(c.b)});
        }
    return out;
}

Image previewSphere(const Image& panorama, const float eye[3], const float target[3],
                    float fovDegrees) {
    const int w = 640, h = 360;
    Image out = makeImage(w, h, {0, 0, 0});
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& v : f)
        v /= fl;
    // right = forward x up, up' = right x forward (GL's look-at).
    float r[3] = {-f[2], 0.f, f[0]};
    // Normalizes right, which lies in the horizontal plane because it is forward crossed with
    // world up (0, 1, 0).
    float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    r[0] /= rl;
    r[2] /= rl;
    float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    float tanHalf = std::tan(fovDegrees * 3.14159265f / 360.f), aspect = float(w) / h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The ray goes through the pixel centre on an image plane one unit ahead. It is scaled
            // by the tangent of half the field of view, and horizontally also by the aspect
            // 640/360.
            float px = (2.f * (x + 0.5f) / w - 1.f) * tanHalf * aspect;
            float py = (1.f - 2.f * (y + 0.5f) / h) * tanHalf;
            float d[3];
            for (int k = 0; k < 3; k++)
                d[k] = f[k] + px * r[k] + py * u[k];
            float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (float& v : d)
                v /= dl;
            // Leave the sphere from inside: |eye + k d| = 1.
            float b = eye[0] * d[0] + eye[1] * d[1] + eye[2] * d[2];
            float c = eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2] - 1.f;
            // With the eye inside the unit sphere, c is negative, so the larger root -b + sqrt(b*b
            // - c) lies ahead of the eye. fmax keeps rounding from producing a negative
            // discriminant.
            float k = -b + std::sqrt(std::fmax(0.f, b * b - c));
            float p[3] = {eye[0] + k * d[0], eye[1] + k * d[1], eye[2] + k * d[2]};
            // The sky sphere's mapping: u from +z through +x, v from the top pole.
            float su = std::atan2(p[0], p[2]) / 6.2831853f;
            // Clamping p[1] keeps acos defined when rounding puts the hit just outside the sphere.
            // v runs from 0 at y = 1 to 1 at y = -1, and texel wraps the negative half of u.
            float sv = std::acos(std::fmax(-1.f, std::fmin(1.f, p[1]))) / 3.14159265f;
            setPixel(out, x, y, texel(panorama, su, sv));
        }
    return out;
}

Image previewSphereMap(const Image& map) {
    Image out = makeImage(map.w, map.h, {0, 0, 0});
    for (int y = 0; y < map.h; y++)
        for (int x = 0; x < map.w; x++)
            setPixel(out, x, y, getPixel(map, x, map.h - 1 - y));
    return out;
}

Image previewTiled(const Image& picture) {
    Image out = makeImage(picture.w * 2, picture.h * 2, {0, 0, 0});
    // Repeats the picture two by two, then shrinks the result back to the original size, so any
    // seam between copies shows along the middle lines.
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++)
            setPixel(out, x, y, getPixel(picture, x % picture.w, y % picture.h));
    return resizeImage(out, picture.w, picture.h);
}

Image previewMultiplied(const Image& marble, const Image& crack) {
    Image out = makeImage(crack.w, crack.h, {0, 0, 0});
    for (int y = 0; y < crack.h; y++)
        for (int x = 0; x < crack.w; x++) {
            // The crack quad spans 14 units of a plane whose marble repeats every 20.
            float mx = (x + 0.5f) / crack.w * 0.7f * marble.w,
                  my = (y + 0.5f) / crack.h * 0.7f * marble.h;
            // Each marble channel is multiplied by the crack's, so white crack pixels leave the
            // marble unchanged and darker ones darken it. The marble coordinates wrap.
            setPixel(out, x, y, sampleImage(marble, mx, my, true) * getPixel(crack, x, y));
        }
    return out;
}
