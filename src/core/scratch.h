// Scratch memory: one static 32 MiB pool used as a stack. Take a mark with
// brixTempAlloc(0), allocate, and release everything since the mark with brixTempFree.
#pragma once

enum { SCRATCH_POOL_SIZE = 33554432 };

void* brixTempAlloc(unsigned size);
void brixTempFree(void* mark);
