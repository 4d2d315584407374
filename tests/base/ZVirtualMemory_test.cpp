/*
 * Checks reserving, committing and releasing of memory pages against the protections Linux lists
 * in /proc/self/maps. Reserved pages show as ---p and committed ones as rw-p.
 * ResizeCommittedMemory takes the old and the new size, so each call in the test passes the size
 * that the call before it left.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/ZVirtualMemory.h"
#include "platform/kernel/Memory.h"

namespace {

// The protection the system reports for the page holding address ("rw-p", "---p").
std::string ProtectionOf(const void* address) {
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps) return "";
    char line[512];
    std::string result;
    uintptr_t at = (uintptr_t)address;
    while (fgets(line, sizeof line, maps)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        // The end address of a range is exclusive. The width 7 leaves room for the terminator in
        // perms.
        if (sscanf(line, "%lx-%lx %7s", &from, &to, perms) == 3 && at >= from && at < to) {
            result = perms;
            break;
        }
    }
    fclose(maps);
    return result;
}

TEST(VirtualMemory, RoundsToWholePages) {
    int64_t page = platform::GetPageSize();
    EXPECT_EQ(RoundToPageSize(0), 0);
    EXPECT_EQ(RoundToPageSize(1), page);
    EXPECT_EQ(RoundToPageSize(page), page);
    EXPECT_EQ(RoundToPageSize(page + 1), 2 * page);
    EXPECT_EQ(ReserveVirtualMemory(0), nullptr);
    EXPECT_EQ(ReserveVirtualMemory(-5), nullptr);
    ReleaseVirtualMemory(nullptr);
}

TEST(VirtualMemory, CommitsExactlyThePagesCoveringTheSize) {
    const int64_t page = platform::GetPageSize();
    uint8_t* base = (uint8_t*)ReserveVirtualMemory(8 * page);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(ProtectionOf(base), "---p");

    ResizeCommittedMemory(base, 0, 1);
    EXPECT_EQ(ProtectionOf(base), "rw-p");
    EXPECT_EQ(ProtectionOf(base + page), "---p");
    base[0] = 7;

    ResizeCommittedMemory(base, 1, page); // same page count: nothing new
    EXPECT_EQ(ProtectionOf(base + page), "---p");

    ResizeCommittedMemory(base, page, 2 * page);
    EXPECT_EQ(ProtectionOf(base + page), "rw-p");
    EXPECT_EQ(ProtectionOf(base + 2 * page), "---p");
    EXPECT_EQ(base[page + 100], 0); // fresh pages read as zero
    std::memset(base + page, 0x5A, (size_t)page);

    // One byte still needs a whole page, so the first page and its content stay while the second
    // is given back.
    ResizeCommittedMemory(base, 2 * page, 1);
    EXPECT_EQ(ProtectionOf(base), "rw-p");
    EXPECT_EQ(ProtectionOf(base + page), "---p");
    EXPECT_EQ(base[0], 7);

    // Pages given back come back empty.
    ResizeCommittedMemory(base, 1, 2 * page);
    // The page was filled with 0x5A before; that value would show here if shrinking had merely
    // changed the protection.
    EXPECT_EQ(base[page], 0);

    ReleaseVirtualMemory(base);
    EXPECT_EQ(ProtectionOf(base), "");
}

} // namespace
