// Reads a screenshot (binary PPM) and prints what the letterbox tests measure:
//   picture FIRST LAST  the first and last rows with a non-black pixel in columns [x0, x1)
//   white N             the longest run of near-white rows at column x0 (the loading bar)
// Rows count from the top; FIRST and LAST are -1 when the columns are black. A pixel is
// black when no channel exceeds DARK (8 unless given).
//
//   shot_rows shot.ppm x0 x1 [DARK]
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: shot_rows shot.ppm x0 x1 [dark]\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    int width = 0, height = 0, maxValue = 0;
    if (!f || fscanf(f, "P6 %d %d %d", &width, &height, &maxValue) != 3 || maxValue != 255) {
        fprintf(stderr, "shot_rows: cannot read %s\n", argv[1]);
        return 2;
    }
    fgetc(f); // the one blank after the header
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    if (fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) {
        fprintf(stderr, "shot_rows: short file %s\n", argv[1]);
        return 2;
    }
    fclose(f);
    int x0 = atoi(argv[2]), x1 = atoi(argv[3]);
    if (x0 < 0 || x1 > width || x0 >= x1) return 2;
    int dark = argc == 5 ? atoi(argv[4]) : 8;

    int first = -1, last = -1, run = 0, longest = 0;
    for (int y = 0; y < height; y++) {
        const unsigned char* row = rgb.data() + (size_t)y * width * 3;
        for (int x = x0; x < x1; x++) {
            const unsigned char* p = row + x * 3;
            if (p[0] > dark || p[1] > dark || p[2] > dark) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
        const unsigned char* p = row + x0 * 3;
        run = (p[0] > 200 && p[1] > 200 && p[2] > 200) ? run + 1 : 0;
        if (run > longest) longest = run;
    }
    printf("picture %d %d white %d\n", first, last, longest);
    return 0;
}
