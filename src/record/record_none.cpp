// The recorder where it is not built (the Windows program has no video encoder): no
// recorder options, and a recording request says so.
#include "record/record.h"

#include <cstdio>

const RecordOptionInfo recordOptionTable[1] = {};
const int recordOptionCount = 0;

int checkRecordOptions(const RecordOptions&, const char**) { return 1; }

int recordMain(const RecordOptions&) {
    fprintf(stderr, "sorven02: this build cannot record\n");
    return 2;
}
