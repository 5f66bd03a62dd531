// modelgen <model number> <model.bin> <normals.jpg> [<colors.jpg>] [--preview <maps.png>]
// Builds one of the head models and its maps.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generators.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: modelgen <1|2|3|5> <model.bin> <normals.jpg> [<colors.jpg>] "
                             "[--preview <maps.png>]\n");
        return 2;
    }
    Outputs out;
    // A non-numeric argument gives 0 and so reaches the default case.
    int which = std::atoi(argv[1]);
    out.model = argv[2];
    out.normals = argv[3];
    // After the normal map, --preview takes the next argument. Any other argument becomes the
    // colour map path, and a later one replaces an earlier one.
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc)
            out.preview = argv[++i];
        else
            out.colors = argv[i];
    }
    bool ok = false;
    switch (which) {
    case 1:
        ok = makeTwisthead(out);
        break;
    case 2:
        ok = makeTwirlface(out);
        break;
    case 3:
        ok = makeWoodhead(out);
        break;
    case 5:
        ok = makeAargh(out);
        break;
    default:
        std::fprintf(stderr, "modelgen: no model %d here\n", which);
        return 2;
    }
    // Exit codes: 2 for usage errors or an unknown model, 1 when the generator fails, 0 on
    // success.
    return ok ? 0 : 1;
}
