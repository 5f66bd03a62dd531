// Makes the show's nine pictures as baseline JPEGs, checks them by decoding them again,
// and writes a contact sheet for review.
//
//   imagegen <content dir> <font dir> [contact sheet .png]
//
// The JPEGs land in <content dir>/data/ under the names the show asks for.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contact.h"
#include "jpeg_io.h"
#include "pictures.h"
#include "text.h"

namespace {

struct Job {
    const char* name;
    int width, height;
    JpegOptions options;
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
        fprintf(stderr, "usage: imagegen <content dir> <font dir> [contact sheet .png]\n");
        return 2;
    }
    const std::string outDir = std::string(argv[1]) + "/data/";
    const std::string fontDir = std::string(argv[2]) + "/";
    Fonts fonts = {openFont(fontDir + "DejaVuSans.ttf"), openFont(fontDir + "DejaVuSans-Bold.ttf"),
                   openFont(fontDir + "DejaVuSerif.ttf")};
    if (!fonts.sans || !fonts.sansBold || !fonts.serif) return 1;

    JpegOptions photo; // 4:2:0, dithered
    JpegOptions lettering;
    lettering.quality = 94;
    lettering.fullChroma = true;
    lettering.dither = false; // added over the picture: black must stay exactly black
    JpegOptions mask = lettering;
    JpegOptions gradient;
    gradient.quality = 95;
    gradient.fullChroma = true;
    const Job jobs[] = {{"envi.jpg", 512, 512, photo},
                        {"forest.jpg", 2048, 1024, photo},
                        {"marble.jpg", 1024, 1024, photo},
                        {"crack.jpg", 1024, 1024, photo},
                        {"ovi.jpg", 1024, 512, photo},
                        {"sorven_logo.jpg", 1024, 1024, lettering},
                        {"sorven_credits.jpg", 1024, 1024, lettering},
                        {"treepart.jpg", 256, 256, mask},
                        {"tolmi_gradient.jpg", 128, 128, gradient}};

    auto start = std::chrono::steady_clock::now();
    std::vector<SheetEntry> sheet;
    bool ok = true;
    for (int i = 0; i < 9; i++) {
        const Job& job = jobs[i];
        auto t0 = std::chrono::steady_clock::now();
        Image im = runJob(i, fonts);
        if (im.w != job.width || im.h != job.height) {
            fprintf(stderr, "imagegen: %s came out %dx%d\n", job.name, im.w, im.h);
            return 1;
        }
        std::vector<unsigned char> bytes = quantize(im, job.options.dither);
        std::string path = outDir + job.name;
        if (!writeJpeg(path, bytes, im.w, im.h, job.options)) {
            fprintf(stderr, "imagegen: cannot write %s\n", path.c_str());
            return 1;
        }
        // Decode what was written: right size, three components, and close to what was
        // meant (a gross difference would mean a broken encoder set-up).
        SheetEntry e;
        e.name = std::string("data/") + job.name;
        int comps = 0;
        if (!readJpeg(path, &e.rgb, &e.width, &e.height, &comps) || e.width != im.w ||
            e.height != im.h || comps != 3) {
            fprintf(stderr, "imagegen: %s does not decode as %dx%d RGB\n", path.c_str(), im.w,
                    im.h);
            ok = false;
            continue;
        }
        double err = 0.0;
        for (size_t k = 0; k < bytes.size(); k++)
            err += std::abs(int(bytes[k]) - int(e.rgb[k]));
        err /= double(bytes.size());
        printf("imagegen: %-20s %4dx%-4d %7.2f s  mean error %.2f\n", job.name, im.w, im.h,
               secondsSince(t0), err);
        if (err > 4.0) {
            fprintf(stderr, "imagegen: %s decodes too far from its source\n", job.name);
            ok = false;
        }
        sheet.push_back(std::move(e));
    }
    if (ok && argc > 3 && !writeContactSheet(argv[3], sheet, fonts.sans)) {
        fprintf(stderr, "imagegen: cannot write %s\n", argv[3]);
        ok = false;
    }
    printf("imagegen: all pictures in %.2f s\n", secondsSince(start));
    closeFont(fonts.sans);
    closeFont(fonts.sansBold);
    closeFont(fonts.serif);
    return ok ? 0 : 1;
}
