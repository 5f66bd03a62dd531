/*
 * Writes and reads the model format byte by byte in little-endian order, whatever the host's own
 * order. The reader loads the whole file and checks that its size matches the three counts before
 * any further read. It then reads every index through a range check that records a failure rather
 * than stopping.
 */
#include "lib/model_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "lib/files.h"

bool writeModelFile(const std::string& path, const ModelData& d) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    auto putInt = [&](int32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, fp);
    };
    // Floats go out as their 32-bit pattern through putInt, so their bytes follow the same order.
    auto putFloat = [&](double x) {
        float f = float(x);
        uint32_t u;
        static_assert(sizeof u == sizeof f, "float size");
        std::memcpy(&u, &f, 4);
        putInt(int32_t(u));
    };
    // Only three counts are stored. The writer expects texCoords to match positions and
    // smoothFaces to match faces, and the reader sizes them that way.
    putInt(int32_t(d.positions.size()));
    putInt(int32_t(d.faces.size()));
    putInt(int32_t(d.seamPairs.size()));
    for (Vec3d p : d.positions) {
        putFloat(p.x);
        putFloat(p.y);
        putFloat(p.z);
    }
    for (auto& t : d.texCoords) {
        putFloat(t[0]);
        putFloat(t[1]);
        putFloat(0.0);
    }
    for (const Tri& t : d.faces)
        for (int v : t)
            putInt(v);
    for (const Tri& t : d.smoothFaces)
        for (int v : t)
            putInt(v);
    for (auto& s : d.seamPairs) {
        putInt(s[0]);
        putInt(s[1]);
    }
    bool ok = std::ferror(fp) == 0;
    return std::fclose(fp) == 0 && ok;
}

bool readModelFile(const std::string& path, ModelData* d, std::string* why) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, &bytes)) {
        *why = "cannot read " + path;
        return false;
    }
    size_t at = 0;
    auto getInt = [&]() {
        const unsigned char* b = &bytes[at];
        at += 4;
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                       uint32_t(b[3]) << 24);
    };
    auto getFloat = [&]() {
        uint32_t u = uint32_t(getInt());
        float f;
        std::memcpy(&f, &u, 4);
        return double(f);
    };
    if (bytes.size() < 12) {
        *why = path + ": shorter than its header";
        return false;
    }
    int32_t vc = getInt(), fc = getInt(), sc = getInt();
    // Each vertex takes 6 values, each face 6 and each seam pair 2, all of 4 bytes. For example, 3
    // vertices, 1 face and no seams need 12 + 4 * 24 = 108 bytes. The size_t casts keep the
    // product from overflowing int.
    if (vc < 0 || fc < 0 || sc < 0 ||
        bytes.size() != 12 + 4 * (6 * size_t(vc) + 6 * size_t(fc) + 2 * size_t(sc))) {
        *why = path + ": size does not match its counts";
        return false;
    }
    d->positions.resize(size_t(vc));
    d->texCoords.resize(size_t(vc));
    d->faces.resize(size_t(fc));
    d->smoothFaces.resize(size_t(fc));
    d->seamPairs.resize(size_t(sc));
    for (Vec3d& p : d->positions) {
        p.x = getFloat();
        p.y = getFloat();
        p.z = getFloat();
    }
    for (auto& t : d->texCoords) {
        t[0] = getFloat();
        t[1] = getFloat();
        getFloat();
    }
    bool inRange = true;
    // A bad index clears inRange but reading goes on, so every field is filled before the single
    // failure is reported.
    auto getIndex = [&]() {
        int32_t v = getInt();
        inRange = inRange && v >= 0 && v < vc;
        return int(v);
    };
    for (Tri& t : d->faces)
        for (int& v : t)
            v = getIndex();
    for (Tri& t : d->smoothFaces)
        for (int& v : t)
            v = getIndex();
    for (auto& s : d->seamPairs)
        for (int& v : s)
            v = getIndex();
    if (!inRange) *why = path + ": index out of range";
    return inRange;
}
