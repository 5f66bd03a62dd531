/*
 * A stack allocator over one static pool: each allocation rounds the top up to 16 bytes and bumps
 * it, and freeing drops the top back to a mark.
 */
#include "core/scratch.h"

#include <cstdint>

#include "core/error.h"

alignas(16) static unsigned char scratchPool[SCRATCH_POOL_SIZE];
static unsigned char* scratchTop = scratchPool;

void* brixTempAlloc(unsigned size) {
    uintptr_t top = ((uintptr_t)scratchTop + 15u) & ~(uintptr_t)15u;
    scratchTop = (unsigned char*)top;
    // Pool start and size are multiples of 16, so the rounded top never passes the end and this
    // subtraction cannot wrap.
    uintptr_t left = (uintptr_t)(scratchPool + SCRATCH_POOL_SIZE) - top;
    if (left < size) brixFatal("out of tempmalloc");
    unsigned char* block = scratchTop;
    scratchTop += size;
    return block;
}

void brixTempFree(void* mark) {
    if ((unsigned char*)mark > scratchTop) brixFatal("tmpfree error");
    scratchTop = (unsigned char*)mark;
}
