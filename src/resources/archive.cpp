#include "resources/archive.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "platform/platform.h"

const DatafileEntry* datafileDirectory = nullptr;
int datafileEntryCount = 0;

static std::vector<std::string> datafileSearch = {"datafile.dat"};
// Why each place of the search failed last time, for the error that lists them.
static std::vector<std::string> datafileFailures = {""};

void brixSetDatafileSearch(const char* const* paths, int count) {
    datafileSearch.assign(paths, paths + count);
    datafileFailures.assign((size_t)count, std::string());
}

// The first place of the search that holds an archive, opened; null when none does. Only
// a regular file counts: a FIFO would block the start for good, and a directory opens but
// reads as nothing.
static FILE* openDatafile(std::string* found) {
    for (size_t i = 0; i < datafileSearch.size(); i++) {
        char why[256] = "";
        if (FILE* f = sysOpenFile(datafileSearch[i].c_str(), why, (int)sizeof why)) {
            if (found) *found = datafileSearch[i];
            return f;
        }
        datafileFailures[i] = why;
    }
    return nullptr;
}

// A fatal error need not return through its caller's frame (the fuzz harnesses jump out of
// it), so no C++ object that owns memory is alive across one: texts go through these.
static char placesText[4096];
static char looseText[4096];

[[noreturn]] static void datafileMissing() {
    placesText[0] = 0;
    for (size_t i = 0; i < datafileSearch.size(); i++) {
        size_t used = strlen(placesText);
        const std::string& why = datafileFailures[i];
        snprintf(placesText + used, sizeof placesText - used, "\n%s%s%s%s",
                 datafileSearch[i].c_str(), why.empty() ? "" : " (", why.c_str(),
                 why.empty() ? "" : ")");
    }
    brixFatalf("error opening datafile.dat, looked for it at:%s", placesText);
}

// Loose files lie beside the archive that was found, so that both travel together.
static std::string loosePath(const char* path) {
    std::string archive;
    if (FILE* f = openDatafile(&archive)) fclose(f);
    size_t slash = archive.find_last_of("/\\");
    return slash == std::string::npos ? std::string(path) : archive.substr(0, slash + 1) + path;
}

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
    FILE* f = openDatafile(nullptr);
    if (!f) datafileMissing();
    long length = streamLength(f);
    if (length < 0 || (unsigned long)length < (unsigned long)entry->offset + entry->size) {
        fclose(f);
        brixFatalf("error reading file: %s (datafile.dat is truncated)", path);
    }
    fseek(f, (long)entry->offset, SEEK_SET);
    return f;
}

static FILE* openLoose(const char* path) {
    snprintf(looseText, sizeof looseText, "%s", loosePath(path).c_str());
    static char why[256];
    FILE* f = sysOpenFile(looseText, why, (int)sizeof why);
    if (!f) brixFatalf("error opening file: %s (%s)", looseText, why);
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
