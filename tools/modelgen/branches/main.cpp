// Generates the branch models: model4.bin (treehand), model6.bin (tree), model7.bin
// (satellite) and the normal maps of the first two. Usage:
//   branchgen <models dir> <data dir> [4|6|7]   (the number limits the run to one model)
#include <cstdio>
#include <string>
#include <thread>

#include "models.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <models dir> <data dir> [4|6|7]\n", argv[0]);
        return 2;
    }
    std::string models = argv[1], data = argv[2], only = argc == 4 ? argv[3] : "";
    auto wanted = [&](const char* n) { return only.empty() || only == n; };
    // Independent models: run side by side.
    bool ok4 = true, ok6 = true, ok7 = true;
    std::thread t4([&] {
        if (wanted("4")) ok4 = makeTreehand(models + "/model4.bin", data + "/treehand_normals.jpg");
    });
    std::thread t6([&] {
        if (wanted("6")) ok6 = makeTree(models + "/model6.bin", data + "/treee_normals.jpg");
    });
    if (wanted("7")) ok7 = makeSatellite(models + "/model7.bin");
    t4.join();
    t6.join();
    if (!ok4 || !ok6 || !ok7) {
        std::fprintf(stderr, "branchgen: failed (model4 %d, model6 %d, model7 %d)\n", ok4, ok6,
                     ok7);
        return 1;
    }
    return 0;
}
