#include <gtest/gtest.h>

#include <cstdint>

#include "core/scratch.h"

TEST(Scratch, BlocksAreAlignedAndStacked) {
    void* mark = brixTempAlloc(0);
    EXPECT_EQ(brixTempAlloc(0), mark) << "a zero-size request is a mark";
    char* a = (char*)brixTempAlloc(1);
    char* b = (char*)brixTempAlloc(1);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ(b - a, 16);
    brixTempFree(mark);
    EXPECT_EQ(brixTempAlloc(0), mark);
}

TEST(Scratch, WholePoolFitsAndOneMoreByteIsFatal) {
    void* mark = brixTempAlloc(0);
    ASSERT_EQ(mark, brixTempAlloc(0));
    // The tests run on a fresh pool: the whole 32 MiB is available.
    void* all = brixTempAlloc(SCRATCH_POOL_SIZE);
    EXPECT_NE(all, nullptr);
    brixTempFree(mark);
    EXPECT_EXIT(brixTempAlloc(SCRATCH_POOL_SIZE + 1u), testing::ExitedWithCode(1),
                "out of tempmalloc");
}

TEST(Scratch, FreeingAboveTheTopIsFatal) {
    void* mark = brixTempAlloc(0);
    void* block = brixTempAlloc(64);
    brixTempFree(block); // a later mark, then an earlier one: both are legal
    brixTempFree(mark);
    EXPECT_EXIT(brixTempFree((char*)mark + 1024), testing::ExitedWithCode(1), "tmpfree error");
}
