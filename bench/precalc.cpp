// Times the precalculation on a hidden llvmpipe context (SDL offscreen), split into its
// parts, against the floor of decoding the same JPEGs with libjpeg alone, from memory.
//
//   SDL_VIDEODRIVER=offscreen ./bench/precalc [repetitions]   (run in the build directory)
//
// Each row is timed by the wall clock and by the process's CPU time (all threads); on a
// machine shared with other work the CPU time is the steadier of the two. The first
// repetition is reported on its own: it is what the show pays once, in a fresh process.
// "new MiB" is the memory touched for the first time (minor page faults): where the first
// run's extra time goes, since every texture's storage in the GL is such memory.
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "app/app.h"
#include "app/window.h"
#include "render/geometry.h"
#include "render/glext.h"
#include "mesh/shapes.h"
#include "render/state.h"
#include "render/textures.h"
#include "resources/archive.h"
#include "resources/boxfilter.h"
#include "show/content.h"
#include "resources/gentex.h"
#include "resources/jpeg.h"
#include "resources/loading.h"
#include "show/models.h"
#include "core/math.h"

namespace {

struct JpegItem {
    const char* colour;
    const char* alpha;
    float scaleT;
};

// The JPEG rows of the manifest, in build order.
const JpegItem jpegItems[] = {{"data/envi.jpg", nullptr, 1},
                              {"data/marble.jpg", nullptr, 1},
                              {"data/twisthead_normals.jpg", nullptr, 1},
                              {"data/twirlface_normals.jpg", nullptr, 1},
                              {"data/treehand_normals.jpg", nullptr, 1},
                              {"data/woodhead_normals.jpg", nullptr, 1},
                              {"data/woodhead_colors.jpg", nullptr, 1},
                              {"data/forest.jpg", nullptr, 1},
                              {"data/ovi.jpg", nullptr, 1},
                              {"data/crack.jpg", nullptr, 1},
                              {"data/aargh_colors.jpg", nullptr, 1},
                              {"data/aargh_normals.jpg", nullptr, 1},
                              {"data/treee_normals.jpg", nullptr, 1},
                              {"data/sorven_logo.jpg", nullptr, -1},
                              {"data/sorven_credits.jpg", nullptr, -1},
                              {nullptr, "data/treepart.jpg", 1},
                              {"data/tolmi_gradient.jpg", nullptr, 1}};

double clockMs(clockid_t id) {
    timespec t;
    clock_gettime(id, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

long minorFaults() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A stretch of time by the wall clock and by CPU time, and the pages touched for the
// first time in it (minor page faults, in MiB of 4 KiB pages).
struct Span {
    double wall, cpu, faultMiB;
};

struct Stopwatch {
    double wall = clockMs(CLOCK_MONOTONIC), cpu = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    long faults = minorFaults();
    Span elapsed() const {
        return Span{clockMs(CLOCK_MONOTONIC) - wall, clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu,
                    (minorFaults() - faults) * 4096.0 / 1048576};
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool openContext(int width, int height) {
    brixSetHostHooks();
    return brixOpenHeadless(width, height, 4.0f / 3.0f) != 0;
}

// libjpeg alone: the same default decompression parameters, from a memory buffer, rows
// into one output buffer. Nothing else can be cheaper for these files.
void decodeFloor(const std::vector<unsigned char>& bytes, std::vector<unsigned char>* out) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    size_t row = (size_t)cinfo.output_width * cinfo.output_components;
    out->resize(row * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        JDIMENSION n = std::min<JDIMENSION>(4, cinfo.output_height - cinfo.output_scanline);
        for (JDIMENSION i = 0; i < n; i++)
            rows[i] = out->data() + row * (cinfo.output_scanline + i);
        jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void deleteTexture(Texture* t) {
    brixDeleteTexture(t->glName);
}

void deleteMesh(Mesh* m) {
    brixDeleteGeometry(m->displayList);
}

// The cost of memory touched for the first time (the machine's page faults): every
// texture's storage in the GL is such memory, whatever the engine does. Per MiB.
Span freshMemoryPerMiB() {
    const size_t bytes = 32u << 20;
    Stopwatch watch;
    // Straight from the kernel, so that no page of it was touched before.
    unsigned char* p = (unsigned char*)mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return Span{0, 0, 0};
    for (size_t i = 0; i < bytes; i += 4096)
        p[i] = 1;
    Span span = watch.elapsed();
    munmap(p, bytes);
    return Span{span.wall / 32, span.cpu / 32, span.faultMiB / 32};
}

// The GL side of the JPEG textures alone: level 0 and its chain from a buffer that is
// already in memory, into new textures of the same sizes.
Span uploadOnly(const std::vector<std::pair<int, int>>& sizes, std::vector<unsigned char>* warm) {
    std::vector<uint32_t> names(sizes.size());
    for (uint32_t& name : names)
        name = brixGenTexture();
    size_t largest = 0;
    for (const auto& size : sizes)
        largest = std::max(largest, (size_t)size.first * size.second * 4);
    if (warm->size() < largest) warm->resize(largest, 255);
    Stopwatch watch;
    for (size_t i = 0; i < sizes.size(); i++) {
        brixBindTextureObject(names[i]);
        brixBuildBoxMipmaps(sizes[i].first, sizes[i].second, warm->data());
    }
    brixFinish();
    Span span = watch.elapsed();
    for (uint32_t name : names)
        brixDeleteTexture(name);
    return span;
}

} // namespace

int main(int argc, char** argv) {
    int repetitions = argc > 1 ? atoi(argv[1]) : 5;
    if (!openContext(640, 480)) {
        fprintf(stderr, "precalc: no GL context\n");
        return 1;
    }
    printf("GL: %s\n", brixDriverRendererName());

    std::vector<const JpegItem*> present;
    std::vector<std::vector<unsigned char>> files;
    for (const JpegItem& item : jpegItems) {
        const char* path = item.colour ? item.colour : item.alpha;
        if (!brixFindAsset(path)) {
            printf("missing from datafile.dat: %s\n", path);
            continue;
        }
        present.push_back(&item);
        unsigned char* bytes = (unsigned char*)brixLoadFile(path);
        files.emplace_back(bytes, bytes + brixFileSize(path));
        free(bytes);
    }
    bool complete = present.size() == sizeof jpegItems / sizeof jpegItems[0];
    int modelVertices = 0;
    for (const StaticModel& m : staticModels)
        modelVertices += m.vertexCount;
    if (!modelVertices) printf("the static models are empty in this build\n");

    // Every row of the report, one sample per repetition. The first repetition starts
    // with the whole precalculation, as the show runs it once in a fresh process; later
    // repetitions find memory the process has touched before (GL storage freed by the
    // repetition before), which is why they are reported apart.
    enum { FLOOR, DECODE, TEXTURES, UPLOAD, GENERATED, SHAPES, MODELS, STEPS, WHOLE, FRESH, ROWS };
    const char* rowNames[ROWS] = {"floor: libjpeg alone, from memory",
                                  "brixDecodeJpeg through the archive",
                                  "JPEG textures (brixLoadTexture)",
                                  "  their GL upload and mip chain alone",
                                  "noise, solid, screen, target chain",
                                  "procedural meshes",
                                  "static models (brixCompileMesh)",
                                  "loading bar alone, 31 steps",
                                  "buildShowContent",
                                  "first touch of 1 MiB of memory"};
    std::vector<Span> samples[ROWS];
    std::vector<unsigned char> scratch;
    double storageMiB = 0;
    for (int rep = 0; rep < repetitions; rep++) {
        if (complete) {
            Stopwatch watch;
            buildShowContent();
            brixFinish();
            samples[WHOLE].push_back(watch.elapsed());
            Texture* all[] = {texEnvi,
                              texMarble,
                              texNoiseDark,
                              texNoiseBright,
                              texWhite,
                              texTwistheadNormals,
                              texTwirlfaceNormals,
                              texTreehandNormals,
                              texWoodheadNormals,
                              texWoodheadColors,
                              texForest,
                              texOvi,
                              texCrack,
                              texAarghColors,
                              texAarghNormals,
                              texTreeeNormals,
                              texLogo,
                              texCredits,
                              texTreepart,
                              texGradient,
                              texScreen};
            for (Texture* t : all)
                deleteTexture(t);
            for (int i = 0; i < renderTargets->count; i++)
                deleteTexture(&renderTargets->levels[i]);
            Mesh* meshes[] = {meshSphere, meshCube,   meshPlane,  meshModel1, meshModel2,
                              meshModel3, meshModel4, meshModel5, meshModel6, meshModel7};
            for (Mesh* m : meshes)
                deleteMesh(m);
        }

        Stopwatch floorWatch;
        for (const auto& f : files)
            decodeFloor(f, &scratch);
        samples[FLOOR].push_back(floorWatch.elapsed());

        Stopwatch decodeWatch;
        for (const JpegItem* item : present) {
            int w, h;
            free(brixDecodeJpeg(item->colour ? item->colour : item->alpha, &w, &h));
        }
        samples[DECODE].push_back(decodeWatch.elapsed());

        // The creating calls as the manifest makes them, each with its loading step.
        std::vector<Texture*> textures;
        Stopwatch textureWatch;
        for (const JpegItem* item : present)
            textures.push_back(brixLoadTexture(item->colour, item->alpha, nullptr,
                                               brixMakeVec3(1, item->scaleT, 1), 0));
        brixFinish();
        samples[TEXTURES].push_back(textureWatch.elapsed());
        std::vector<std::pair<int, int>> sizes;
        storageMiB = 0;
        for (Texture* t : textures) {
            sizes.push_back({t->width, t->height});
            storageMiB += t->width * (double)t->height * 4 * 4 / 3 / 1048576;
        }

        Stopwatch generatedWatch;
        textures.push_back(brixNoiseTexture(256, 256, 0, 128, brixMakeVec3(1, 1, 1), 0));
        textures.push_back(brixNoiseTexture(256, 256, 192, 255, brixMakeVec3(1, 1, 1), 0));
        textures.push_back(brixSolidTexture(16, 16, 255, 255, 255, 255, brixMakeVec3(1, 1, 1), 0));
        TextureArray* chain = brixRenderTargetChain();
        textures.push_back(brixScreenTexture());
        brixFinish();
        samples[GENERATED].push_back(generatedWatch.elapsed());
        for (int i = 0; i < chain->count; i++)
            deleteTexture(&chain->levels[i]);

        std::vector<Mesh*> meshes;
        Stopwatch shapesWatch;
        meshes.push_back(brixMakeSphere(16, 16, 0));
        meshes.push_back(brixMakeBox(1.0f, 0));
        meshes.push_back(brixMakeGrid(8, 8, brixMakeVec3(20, 20, 20), 0));
        brixFinish();
        samples[SHAPES].push_back(shapesWatch.elapsed());

        Stopwatch modelsWatch;
        for (const StaticModel& m : staticModels)
            meshes.push_back(brixCompileMesh(m.faces, m.positions, m.texCoords, nullptr,
                                             m.smoothFaces, m.seamPairs, m.vertexCount, m.faceCount,
                                             m.seamPairCount, 0));
        brixFinish();
        samples[MODELS].push_back(modelsWatch.elapsed());

        Stopwatch stepsWatch;
        for (int i = 0; i < 31; i++)
            brixLoadingStep(showLoadingStepTotal());
        brixFinish();
        samples[STEPS].push_back(stepsWatch.elapsed());

        for (Texture* t : textures)
            deleteTexture(t);
        for (Mesh* m : meshes)
            deleteMesh(m);

        // After the textures are gone, so that both find the same memory free.
        samples[UPLOAD].push_back(uploadOnly(sizes, &scratch));
        samples[FRESH].push_back(freshMemoryPerMiB());
    }

    auto medianOf = [&](int row, double Span::*field, size_t from) {
        std::vector<double> v;
        for (size_t i = from; i < samples[row].size(); i++)
            v.push_back(samples[row][i].*field);
        return median(v);
    };
    printf("%zu of 17 JPEGs, %d model vertices, %.0f MiB of JPEG texture storage\n", present.size(),
           modelVertices, storageMiB);
    printf("  %-38s %23s %23s\n", "", "first run", "median of the rest");
    printf("  %-38s %7s %7s %7s %7s %7s %7s\n", "", "wall ms", "cpu ms", "new MiB", "wall ms",
           "cpu ms", "new MiB");
    const size_t rest = repetitions > 1 ? 1 : 0;
    for (int row = 0; row < ROWS; row++) {
        if (samples[row].empty()) continue;
        const Span& first = samples[row][0];
        printf("  %-38s %7.1f %7.1f %7.1f", rowNames[row], first.wall, first.cpu, first.faultMiB);
        if (rest)
            printf(" %7.1f %7.1f %7.1f", medianOf(row, &Span::wall, 1),
                   medianOf(row, &Span::cpu, 1), medianOf(row, &Span::faultMiB, 1));
        printf("\n");
    }
    // The floor at its best: the median over all repetitions.
    double floorWall = medianOf(FLOOR, &Span::wall, 0), floorCpu = medianOf(FLOOR, &Span::cpu, 0);
    if (complete) {
        printf("buildShowContent / floor: first run %.2f (cpu %.2f)",
               samples[WHOLE][0].wall / floorWall, samples[WHOLE][0].cpu / floorCpu);
        if (rest)
            printf(", later runs %.2f (cpu %.2f)", medianOf(WHOLE, &Span::wall, 1) / floorWall,
                   medianOf(WHOLE, &Span::cpu, 1) / floorCpu);
        printf("\n");
    } else {
        double wall = 0, cpu = 0;
        for (int row : {TEXTURES, GENERATED, SHAPES, MODELS}) {
            wall += medianOf(row, &Span::wall, rest);
            cpu += medianOf(row, &Span::cpu, rest);
        }
        printf("buildShowContent not run (assets missing); its parts / floor: %.2f (cpu %.2f)\n",
               wall / floorWall, cpu / floorCpu);
    }
    return 0;
}
