/*
 * Maps large page blocks of sizes on both sides of the 2 MB mark and checks that they come back
 * aligned, zeroed and writable, along with the ordinary page in front of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/kernel/Memory.h"

using namespace platform;

TEST(LargePageBlocks, StartOnA2MBBoundaryZeroFilledWithThePageBeforeThem) {
    const int64_t page = GetPageSize();
    for (const int64_t n : {int64_t(1), page, int64_t(2 << 20) - 1, int64_t(2 << 20), int64_t(5 << 20) + 3}) {
        SCOPED_TRACE(n);
        auto* block = static_cast<uint8_t*>(MapLargePageBlock(n));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ((uintptr_t)block % (2u << 20), 0u);
        int64_t nonzero = 0;
        // The loop samples one byte in 512. For n = 5 MB + 3 it ends at offset 5 MB, so the last
        // byte needs its own test below.
        for (int64_t i = 0; i < n; i += 512)
            nonzero += block[i] != 0;
        EXPECT_EQ(nonzero + (block[n - 1] != 0), 0);
        std::memset(block - page, 0x5a, (size_t)page);
        std::memset(block, 0xa5, (size_t)n);
        EXPECT_EQ(block[-1], 0x5a);
        EXPECT_EQ(block[n - 1], 0xa5);
        UnmapLargePageBlock(block, n);
    }
    EXPECT_EQ(MapLargePageBlock(0), nullptr);
    EXPECT_EQ(MapLargePageBlock(-5), nullptr);
}
