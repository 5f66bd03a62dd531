// Asset access: a path is a member of datafile.dat when the compiled-in directory lists
// it (exact byte comparison), otherwise a loose file on disk, announced by a warning.
#pragma once

#include <cstdint>
#include <cstdio>

struct DatafileEntry {
    char name[200];
    uint32_t offset;
    uint32_t size;
};

// The directory of datafile.dat, in archive order. The engine knows no assets of its own:
// the program points these at the directory the packer generated for its archive.
extern const DatafileEntry* datafileDirectory;
extern int datafileEntryCount;

// The whole asset in a new malloc'd buffer (no terminating NUL); the caller frees it.
void* brixLoadFile(const char* path);
// A stdio stream ("rb") positioned at the asset's first byte; the caller fcloses it.
FILE* brixOpenFile(const char* path);
// The asset's length in bytes.
int brixFileSize(const char* path);
// The directory entry of a path, or null for a loose file.
const DatafileEntry* brixFindAsset(const char* path);

// Where datafile.dat may lie, tried in this order by every access: the first that opens
// is the archive, and an error names them all. Loose files are read relative to the
// folder of the first one that exists, or to the working directory when none does.
// Until set: "datafile.dat" in the working directory.
void brixSetDatafileSearch(const char* const* paths, int count);
