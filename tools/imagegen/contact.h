// Review sheets: the pictures as stored, and the pictures as the show will use them.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

struct Font;

struct SheetEntry {
    std::string caption;
    Image image;
};

// Cells of 400 pixels in three columns, each picture scaled to fit, captioned.
bool writeSheet(const std::string& path, const std::vector<SheetEntry>& entries, Font* font);

// Decoded 8-bit RGB (top row first) to a float picture.
Image fromBytes(const std::vector<unsigned char>& rgb, int w, int h);

// Previews of how the show lays each picture out, for the second sheet.
// The logo or credits through the overlay's texture matrix (zoom, small turn, the 4/3
// stretch of the quad, t scale -1, repeat) over a grey stand-in for the scene.
Image previewOverlay(const Image& picture, float zoom, float angleDegrees);
// The inside of the sky sphere (radius 1, centre at the origin) seen from `eye` towards
// `target` with a vertical field of view in degrees.
Image previewSphere(const Image& panorama, const float eye[3], const float target[3],
                    float fovDegrees);
// A mirrored ball as the GL's sphere mapping shows it (the stored map upside down).
Image previewSphereMap(const Image& map);
// The picture repeated 2 x 2, to show the seams.
Image previewTiled(const Image& picture);
// The crack picture multiplied over marble, as on the plane.
Image previewMultiplied(const Image& marble, const Image& crack);
