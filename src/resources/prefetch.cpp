#include "resources/prefetch.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "core/math.h"
#include "resources/archive.h"

namespace {

// Items are handed out in list order, each decoded into one of `lookahead` buffers that
// are reused from item to item: the pages are touched once, not once per texture, and no
// more than that many decoded images exist at once.
const int lookahead = 3;

struct Slot {
    unsigned char* pixels;
    size_t capacity;
    bool busy;
};

struct Item {
    const char* path;
    const DatafileEntry* entry;
    unsigned char* pixels;
    int width, height;
    int state; // 0 waiting, 1 being decoded, 2 done (pixels null: failed), 3 taken
    int slot;
};

struct Prefetch {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Item> items;
    std::vector<std::thread> workers;
    Slot slots[lookahead];
    int next; // next item to hand to a worker
} prefetch;

int freeSlot() {
    for (int i = 0; i < lookahead; i++)
        if (!prefetch.slots[i].busy) return i;
    return -1;
}

int textureSide(int size) {
    return size == 1 ? 1 : brixPow2Size(size);
}

// A worker never ends the process: an error only marks the item failed, and the main
// thread then decodes it itself and reports the error the usual way.
struct WorkerError {
    jpeg_error_mgr base;
    jmp_buf failed;
};

void workerErrorExit(j_common_ptr cinfo) {
    longjmp(((WorkerError*)cinfo->err)->failed, 1);
}

void workerMessage(j_common_ptr cinfo, int level) {
    if (level < 0) longjmp(((WorkerError*)cinfo->err)->failed, 1);
}

// Decodes a JPEG in memory into a padded RGBA upload buffer; null on any failure.
unsigned char* decodeBytes(const unsigned char* bytes, size_t size, Slot* slot, int* width,
                           int* height) {
    jpeg_decompress_struct cinfo;
    WorkerError err;
    unsigned char* upload = nullptr;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = workerErrorExit;
    err.base.emit_message = workerMessage;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.failed)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_mem_src(&cinfo, bytes, (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.out_color_space != JCS_RGB || cinfo.num_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const int w = (int)cinfo.output_width, h = (int)cinfo.output_height;
    const int w2 = textureSide(w), h2 = textureSide(h);
    if (!w2 || !h2) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    const size_t rowBytes = (size_t)w2 * 4;
    if (slot->capacity < rowBytes * h2) {
        free(slot->pixels);
        slot->capacity = rowBytes * h2;
        slot->pixels = (unsigned char*)malloc(slot->capacity);
        if (!slot->pixels) {
            slot->capacity = 0;
            jpeg_destroy_decompress(&cinfo);
            return nullptr;
        }
    }
    upload = slot->pixels;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        int want = (int)(cinfo.output_height - cinfo.output_scanline);
        if (want > 4) want = 4;
        for (int i = 0; i < want; i++)
            rows[i] = upload + rowBytes * (cinfo.output_scanline + i);
        jpeg_read_scanlines(&cinfo, rows, (JDIMENSION)want);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Padding: opaque white right of the image and below it.
    for (int r = 0; r < h; r++)
        memset(upload + r * rowBytes + (size_t)w * 4, 255, (size_t)(w2 - w) * 4);
    memset(upload + (size_t)h * rowBytes, 255, (size_t)(h2 - h) * rowBytes);
    *width = w;
    *height = h;
    return upload;
}

// Reads one archive member and decodes it; null on any failure.
unsigned char* decode(const DatafileEntry* entry, Slot* slot, int* width, int* height) {
    FILE* f = fopen("datafile.dat", "rb");
    if (!f) return nullptr;
    std::vector<unsigned char> bytes(entry->size);
    bool read = fseek(f, (long)entry->offset, SEEK_SET) == 0 &&
                fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    return read ? decodeBytes(bytes.data(), bytes.size(), slot, width, height) : nullptr;
}

void work() {
    std::unique_lock<std::mutex> hold(prefetch.lock);
    for (;;) {
        prefetch.changed.wait(
            hold, [] { return prefetch.next >= (int)prefetch.items.size() || freeSlot() >= 0; });
        if (prefetch.next >= (int)prefetch.items.size()) return;
        Item& item = prefetch.items[prefetch.next++];
        if (item.state != 0) continue; // taken by the main thread meanwhile
        item.state = 1;
        item.slot = freeSlot();
        Slot* slot = &prefetch.slots[item.slot];
        slot->busy = true;
        hold.unlock();
        int width = 0, height = 0;
        unsigned char* pixels = decode(item.entry, slot, &width, &height);
        hold.lock();
        if (!pixels) slot->busy = false;
        item.pixels = pixels;
        item.width = width;
        item.height = height;
        item.state = 2;
        prefetch.changed.notify_all();
    }
}

} // namespace

int brixPrefetchWorkers = -1;

void brixPrefetchJpegs(const char* const* paths, int count) {
    brixPrefetchFinish();
    for (int i = 0; i < count; i++) {
        const DatafileEntry* entry = brixFindAsset(paths[i]);
        // Loose files are read by the main thread, which also warns about them.
        if (entry) prefetch.items.push_back({paths[i], entry, nullptr, 0, 0, 0, -1});
    }
    prefetch.next = 0;
    // The main thread uploads and builds mip chains meanwhile: one worker per other core.
    unsigned cores = std::thread::hardware_concurrency();
    int workers = cores > 2 ? (int)cores - 1 : 1;
    if (workers > 3) workers = 3;
    if (brixPrefetchWorkers >= 0) workers = brixPrefetchWorkers;
    for (int i = 0; i < workers && !prefetch.items.empty(); i++)
        prefetch.workers.emplace_back(work);
}

unsigned char* brixTakePrefetchedJpeg(const char* path, int* width, int* height) {
    std::unique_lock<std::mutex> hold(prefetch.lock);
    for (Item& item : prefetch.items) {
        if (strcmp(item.path, path) != 0 || item.state == 3) continue;
        if (item.state == 0) {
            item.state = 3; // not started: cheaper to decode here than to wait
            return nullptr;
        }
        prefetch.changed.wait(hold, [&] { return item.state == 2; });
        item.state = 3;
        *width = item.width;
        *height = item.height;
        return item.pixels;
    }
    return nullptr;
}

void brixReleasePrefetchedJpeg(unsigned char* pixels) {
    std::lock_guard<std::mutex> hold(prefetch.lock);
    for (Slot& slot : prefetch.slots)
        if (slot.pixels == pixels) slot.busy = false;
    prefetch.changed.notify_all();
}

void brixPrefetchFinish() {
    {
        std::lock_guard<std::mutex> hold(prefetch.lock);
        prefetch.next = (int)prefetch.items.size();
        prefetch.changed.notify_all();
    }
    for (std::thread& t : prefetch.workers)
        t.join();
    prefetch.workers.clear();
    prefetch.items.clear();
    // Nothing of the decoded pixels outlives the loading.
    for (Slot& slot : prefetch.slots) {
        free(slot.pixels);
        slot = Slot{nullptr, 0, false};
    }
}
