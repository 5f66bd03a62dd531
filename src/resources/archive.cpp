#include "resources/archive.h"

#include <cstdlib>
#include <cstring>

#include "core/error.h"

const DatafileEntry* datafileDirectory = nullptr;
int datafileEntryCount = 0;

static const char* const datafileName = "datafile.dat";

const DatafileEntry* brixFindAsset(const char* path) {
    for (int i = 0; i < datafileEntryCount; i++)
        if (strcmp(datafileDirectory[i].name, path) == 0) return &datafileDirectory[i];
    return nullptr;
}

// The length of an open file, found by seeking to its end; the position is restored.
static long streamLength(FILE* f) {
    long here = ftell(f);
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long length = ftell(f);
    fseek(f, here, SEEK_SET);
    return length;
}

// Opens datafile.dat at a member. A truncated archive would feed the decoders whatever
// follows (or nothing), so a member that does not lie wholly inside the file is fatal.
static FILE* openMember(const DatafileEntry* entry, const char* path) {
    FILE* f = fopen(datafileName, "rb");
    if (!f) brixFatal("error opening datafile.dat");
    long length = streamLength(f);
    if (length < 0 || (unsigned long)length < (unsigned long)entry->offset + entry->size) {
        fclose(f);
        brixFatalf("error reading file: %s (datafile.dat is truncated)", path);
    }
    fseek(f, (long)entry->offset, SEEK_SET);
    return f;
}

static FILE* openLoose(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) brixFatalf("error opening file: %s", path);
    return f;
}

// Reads exactly size bytes into a new buffer; a short read is fatal, naming the asset.
static void* readAll(FILE* f, size_t size, const char* path) {
    void* data = malloc(size ? size : 1);
    if (!data) brixFatalf("out of memory loading %s", path);
    if (size && fread(data, 1, size, f) != size) {
        fclose(f);
        free(data);
        brixFatalf("error reading file: %s", path);
    }
    fclose(f);
    return data;
}

void* brixLoadFile(const char* path) {
    const DatafileEntry* entry = brixFindAsset(path);
    if (entry) return readAll(openMember(entry, path), entry->size, path);

    FILE* f = openLoose(path);
    long length = streamLength(f);
    if (length < 0) {
        fclose(f);
        brixFatalf("error reading file: %s", path);
    }
    void* data = readAll(f, (size_t)length, path);
    brixWarnf("loaded from disk: %s", path);
    return data;
}

FILE* brixOpenFile(const char* path) {
    const DatafileEntry* entry = brixFindAsset(path);
    if (entry) return openMember(entry, path);
    FILE* f = openLoose(path);
    brixWarnf("loaded from disk: %s", path);
    return f;
}

int brixFileSize(const char* path) {
    const DatafileEntry* entry = brixFindAsset(path);
    if (entry) return (int)entry->size;
    FILE* f = openLoose(path);
    long length = streamLength(f);
    fclose(f);
    return (int)length;
}
