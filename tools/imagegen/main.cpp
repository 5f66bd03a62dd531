// Makes the show's nine pictures as baseline JPEGs, checks them by decoding them again,
// and writes a contact sheet for review.
//
//   imagegen <content dir> <font dir> [contact sheet .png] [context sheet .png]
//
// The JPEGs land in <content dir>/data/ under the names the show asks for, the program's
// icon in <content dir>/sorven02.png.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "contact.h"
#include "lib/image_io.h"
#include "pictures.h"
#include "text.h"

namespace {

struct PictureFormat {
    JpegOptions jpeg;
    bool dither = true; // off where pure black must stay exactly black
};

struct Job {
    const char* name;
    int width, height;
    PictureFormat format;
};

Image runJob(int index, const Fonts& fonts) {
    switch (index) {
    case 0:
        return makeEnvi();
    case 1:
        return makeForest();
    case 2:
        return makeMarble();
    case 3:
        return makeCrack();
    case 4:
        return makeOvi();
    case 5:
        return makeLogo(fonts);
    case 6:
        return makeCredits(fonts);
    case 7:
        return makeTreepart();
    default:
        return makeGradient();
    }
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: imagegen <content dir> <font dir> [sheet .png] [context .png]\n");
        return 2;
    }
    const std::string outDir = std::string(argv[1]) + "/data/";
    const std::string fontDir = std::string(argv[2]) + "/";
    Fonts fonts = {openFont(fontDir + "DejaVuSans.ttf"), openFont(fontDir + "DejaVuSans-Bold.ttf"),
                   openFont(fontDir + "DejaVuSerif.ttf")};
    if (!fonts.sans || !fonts.sansBold || !fonts.serif) return 1;

    PictureFormat photo; // 4:2:0, dithered
    // Repeated pictures keep full chroma: subsampled chroma is rebuilt differently at the
    // picture's edges than inside, which would show as a faint seam where it wraps.
    PictureFormat tiling;
    tiling.jpeg.fullChroma = true;
    PictureFormat lettering;
    lettering.jpeg.quality = 94;
    lettering.jpeg.fullChroma = true;
    lettering.dither = false; // added over the picture: black must stay exactly black
    PictureFormat mask = lettering;
    PictureFormat gradient;
    gradient.jpeg.quality = 95;
    gradient.jpeg.fullChroma = true;
    const Job jobs[] = {{"envi.jpg", 512, 512, photo},
                        {"forest.jpg", 4096, 2048, tiling},
                        {"marble.jpg", 1024, 1024, tiling},
                        {"crack.jpg", 1024, 1024, tiling},
                        {"ovi.jpg", 1024, 512, photo},
                        {"sorven_logo.jpg", 1024, 1024, lettering},
                        {"sorven_credits.jpg", 1024, 1024, lettering},
                        {"treepart.jpg", 256, 256, mask},
                        {"tolmi_gradient.jpg", 128, 128, gradient}};

    auto start = std::chrono::steady_clock::now();
    std::vector<SheetEntry> sheet;
    std::vector<Image> decoded;
    bool ok = true;
    for (int i = 0; i < 9; i++) {
        const Job& job = jobs[i];
        auto t0 = std::chrono::steady_clock::now();
        std::clock_t c0 = std::clock();
        Image im = runJob(i, fonts);
        if (im.w != job.width || im.h != job.height) {
            fprintf(stderr, "imagegen: %s came out %dx%d\n", job.name, im.w, im.h);
            return 1;
        }
        std::vector<unsigned char> bytes = quantize(im, job.format.dither);
        std::string path = outDir + job.name;
        if (!writeJpeg(path, bytes, im.w, im.h, job.format.jpeg)) {
            fprintf(stderr, "imagegen: cannot write %s\n", path.c_str());
            return 1;
        }
        // Decode what was written: right size, three components, and close to what was
        // meant (a gross difference would mean a broken encoder set-up).
        std::vector<unsigned char> back;
        int bw = 0, bh = 0, comps = 0;
        if (!readJpeg(path, &back, &bw, &bh, &comps) || bw != im.w || bh != im.h || comps != 3) {
            fprintf(stderr, "imagegen: %s does not decode as %dx%d RGB\n", path.c_str(), im.w,
                    im.h);
            ok = false;
            continue;
        }
        double err = 0.0;
        for (size_t k = 0; k < bytes.size(); k++)
            err += std::abs(int(bytes[k]) - int(back[k]));
        err /= double(bytes.size());
        // Wall time, and processor time over both threads (the machine may be shared).
        printf("imagegen: %-20s %4dx%-4d %6.2f s (cpu %6.2f s)  mean error %.2f\n", job.name, im.w,
               im.h, secondsSince(t0), double(std::clock() - c0) / CLOCKS_PER_SEC, err);
        if (err > 4.0) {
            fprintf(stderr, "imagegen: %s decodes too far from its source\n", job.name);
            ok = false;
        }
        char caption[128];
        snprintf(caption, sizeof caption, "data/%s  %dx%d", job.name, im.w, im.h);
        decoded.push_back(fromBytes(back, bw, bh));
        sheet.push_back({caption, decoded.back()});
    }
    const std::string iconPath = std::string(argv[1]) + "/sorven02.png";
    if (ok && !writeIcon(iconPath, fonts)) {
        fprintf(stderr, "imagegen: cannot write %s\n", iconPath.c_str());
        ok = false;
    }
    if (ok && argc > 3 && !writeSheet(argv[3], sheet, fonts.sans)) {
        fprintf(stderr, "imagegen: cannot write %s\n", argv[3]);
        ok = false;
    }
    if (ok && argc > 4) {
        // The pictures as the scenes lay them out, from the decoded files.
        const Image &envi = decoded[0], &forest = decoded[1], &marble = decoded[2],
                    &crack = decoded[3], &ovi = decoded[4], &logo = decoded[5],
                    &credits = decoded[6];
        const float woodEye[3] = {0.f, 0.007f, 0.03f}, woodTarget[3] = {0.f, 0.012f, 0.f};
        const float aarghEye[3] = {0.017f, -0.885f, 0.f}, aarghTarget[3] = {0.f, -0.897f, 0.f};
        const float seamEye[3] = {0.f, 0.f, 0.f}, seamTarget[3] = {0.f, 0.f, 1.f};
        std::vector<SheetEntry> context = {
            {"logo: zoom 2, turned -1 degree", previewOverlay(logo, 2.f, -1.f)},
            {"logo: zoom 1, turned 2 degrees", previewOverlay(logo, 1.f, 2.f)},
            {"credits: zoom 1.5, turned -1 degree", previewOverlay(credits, 1.5f, -1.f)},
            {"envi on a mirrored ball (as shown)", previewSphereMap(envi)},
            {"forest: woodhead view, fov 70", previewSphere(forest, woodEye, woodTarget, 70.f)},
            {"forest: aargh view near the floor, fov 40",
             previewSphere(forest, aarghEye, aarghTarget, 40.f)},
            {"forest: looking across the seam u = 0",
             previewSphere(forest, seamEye, seamTarget, 60.f)},
            {"marble repeated 2 x 2", previewTiled(marble)},
            {"crack multiplied over marble", previewMultiplied(marble, crack)},
            {"ovi", ovi}};
        if (!writeSheet(argv[4], context, fonts.sans)) {
            fprintf(stderr, "imagegen: cannot write %s\n", argv[4]);
            ok = false;
        }
    }
    printf("imagegen: all done in %.2f s (cpu %.2f s)\n", secondsSince(start),
           double(std::clock()) / CLOCKS_PER_SEC);
    closeFont(fonts.sans);
    closeFont(fonts.sansBold);
    closeFont(fonts.serif);
    return ok ? 0 : 1;
}
