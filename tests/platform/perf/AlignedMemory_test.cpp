/*
 * Checks the aligned allocator, whose blocks remember their size, and the switches that make the
 * processor treat denormal floats as zero. A block passes from AlignedMalloc through
 * AlignedRealloc to AlignedFree, and after a resize only the returned pointer may be used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/perf/AlignedMemory.h"
#include "platform/perf/FloatControl.h"

namespace {

using namespace platform;

TEST(AlignedMemory, BlocksAreAlignedAndResizeKeepsTheirBytes) {
    for (int64_t bytes : {1, 63, 64, 65, 4096, 100000}) {
        auto* p = static_cast<unsigned char*>(AlignedMalloc(bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % kVectorAlignment, 0u) << bytes;
        std::memset(p, 0xAB, (size_t)bytes);
        auto* q = static_cast<unsigned char*>(AlignedRealloc(p, bytes * 2));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ((uintptr_t)q % kVectorAlignment, 0u);
        for (int64_t i = 0; i < bytes; ++i)
            ASSERT_EQ(q[i], 0xAB);
        // Shrinking to one byte must still keep that byte.
        q = static_cast<unsigned char*>(AlignedRealloc(q, 1));
        EXPECT_EQ(q[0], 0xAB);
        AlignedFree(q);
    }
}

TEST(AlignedMemory, BlocksTellTheSizeTheyWereMadeWith) {
    void* p = AlignedMalloc(1000);
    EXPECT_EQ(AlignedSize(p), 1000);
    p = AlignedRealloc(p, 70000);
    EXPECT_EQ(AlignedSize(p), 70000);
    AlignedFree(p);
    EXPECT_EQ(AlignedSize(nullptr), 0);
}

TEST(AlignedMemory, EmptySizesGiveNull) {
    EXPECT_EQ(AlignedMalloc(0), nullptr);
    EXPECT_EQ(AlignedMalloc(-5), nullptr);
    void* p = AlignedRealloc(nullptr, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(AlignedRealloc(p, 0), nullptr); // frees
    AlignedFree(nullptr);
}

TEST(FloatControl, FlushesDenormalsOnlyWhenAsked) {
    // These modes belong to the thread and would change the arithmetic of later tests, so the old
    // ones are put back at the end.
    const bool ftz = IsFlushToZero(), daz = AreDenormalsZero();
    // volatile forces the arithmetic to happen at run time under the current mode. The product,
    // 1e-40, lies below the smallest normal float of about 1.18e-38, so it is denormal although
    // both factors are normal.
    volatile float tiny = 1e-30f, scale = 1e-10f;
    volatile float denormal = 1e-40f;

    SetFlushToZero(false);
    SetDenormalsAreZero(false);
    EXPECT_GT(tiny * scale, 0.0f);
    EXPECT_GT(denormal * 1.0f, 0.0f);

    SetFlushToZero(true);
    EXPECT_TRUE(IsFlushToZero());
    EXPECT_EQ(tiny * scale, 0.0f);
    SetDenormalsAreZero(true);
    EXPECT_TRUE(AreDenormalsZero());
    EXPECT_EQ(denormal + 0.0f, 0.0f);

    SetFlushToZero(ftz);
    SetDenormalsAreZero(daz);
    EXPECT_EQ(IsFlushToZero(), ftz);
    EXPECT_EQ(AreDenormalsZero(), daz);
}

} // namespace
