// The archive reader over an arbitrary datafile.dat: every member of a small directory
// (among them members past any real file's end and an empty one) is sized, loaded and
// opened; a member that is not wholly inside the file must be refused, not read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "resources/archive.h"

namespace {

const DatafileEntry fuzzDirectory[] = {
    {"data/first.jpg", 0, 16},
    {"data/empty.ogg", 16, 0},
    {"data/second.jpg", 16, 100},
    {"data/third.jpg", 116, 1000},
    {"data/past_4g.jpg", 0xFFFFFFF0u, 0x20},
    {"data/huge.jpg", 1116, 0xFFFFFFFFu},
};
const int fuzzEntryCount = sizeof fuzzDirectory / sizeof fuzzDirectory[0];

} // namespace

// The one platform call the reader makes, without the platform library; the harness's
// files are all regular ones.
FILE* sysOpenFile(const char* path, char* why, int whySize) {
    FILE* f = fopen(path, "rb");
    if (!f) snprintf(why, (size_t)whySize, "cannot be opened");
    return f;
}

namespace {

// The reader opens datafile.dat in the working directory: a private one per process.
void enterScratchDirectory() {
    static bool done = false;
    if (done) return;
    char dir[] = "/tmp/brix_archive_fuzz_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    done = true;
}

void readMember(const char* path) {
    volatile int size = -1;
    if (setjmp(fuzzFatalJump) == 0) size = brixFileSize(path);
    if (setjmp(fuzzFatalJump) == 0) {
        void* data = brixLoadFile(path);
        // Every byte the reader claims to have loaded must be there.
        volatile unsigned sum = 0;
        for (int i = 0; i < size; i++)
            sum += ((unsigned char*)data)[i];
        free(data);
    }
    if (setjmp(fuzzFatalJump) == 0) {
        FILE* f = brixOpenFile(path);
        unsigned char buffer[256];
        while (fread(buffer, 1, sizeof buffer, f) == sizeof buffer) {
        }
        fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterScratchDirectory();
    datafileDirectory = fuzzDirectory;
    datafileEntryCount = fuzzEntryCount;
    // An empty input stands for an archive that is missing altogether.
    if (size == 0) {
        unlink("datafile.dat");
    } else {
        FILE* f = fopen("datafile.dat", "wb");
        if (!f) abort();
        fwrite(data, 1, size, f);
        fclose(f);
    }
    for (int i = 0; i < datafileEntryCount; i++)
        readMember(datafileDirectory[i].name);
    // A path the directory does not list is a loose file, absent here.
    readMember("data/not_listed.jpg");
    return 0;
}
