/*
 * Reads in 64 KiB chunks until fread returns nothing, then reports failure only if the stream's
 * error flag is set.
 */
#include "lib/files.h"

#include <cstdio>

bool readFile(const std::string& path, std::vector<unsigned char>* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out->insert(out->end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
