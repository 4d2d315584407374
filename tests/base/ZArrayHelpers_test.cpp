/*
 * Drives byte and pointer arrays through growth, shrinking and removal, checking that contents
 * survive, that capacity follows the rounding rule and that a refused index leaves the count
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/ZArray.h"
#include "tests/support/CatchException.h"

TEST(ZByteArray, ReserveRoundsUpAndKeepsTheBytes) {
    const struct {
        int32_t request, capacity;
    } cases[] = {{3, 4}, {2, 2}, {1, 1}, {5, 8}, {64, 64}, {65, 128}};
    for (const auto& c : cases) {
        ZByteArray bytes;
        bytes.Reserve(c.request);
        EXPECT_EQ(bytes.Capacity(), c.capacity) << c.request;
        EXPECT_EQ((uintptr_t)bytes.Data() % 32, 0u) << c.request;
    }
    ZByteArray bytes;
    bytes.SetCount(5);
    std::memcpy(bytes.Data(), "abcde", 5);
    bytes.Reserve(100);
    EXPECT_EQ(bytes.Capacity(), 128);
    EXPECT_EQ(std::memcmp(bytes.Data(), "abcde", 5), 0);
    bytes.Reserve(7); // already enough
    EXPECT_EQ(bytes.Capacity(), 128);
    bytes.SetCapacity(0);
    EXPECT_EQ(bytes.Data(), nullptr);
}

TEST(ZPointerArray, RemoveAtNeverDeletesAndChecksTheIndex) {
    // The pointers refer to stack integers, so a RemoveAt that deleted its element would be an
    // invalid free.
    int values[12] = {};
    ZPointerArray<int> a;
    for (int& v : values)
        a.Add(&v);
    a.RemoveAt(11);
    EXPECT_EQ(a.Count(), 11);
    EXPECT_EQ(a[10], &values[10]);
    a.RemoveAt(0, true); // shrink: the storage fits the count again
    EXPECT_EQ(a.Count(), 10);
    // Ten pointers round up to 16 slots, the next power of two.
    EXPECT_EQ(a.Capacity(), 16);
    EXPECT_EQ(a[0], &values[1]);
    // With ten elements left, 10 is the first index past the end.
    for (int32_t bad : {-1, 10}) {
        const ZException e = testsupport::CatchZException([&] { a.RemoveAt(bad); });
        EXPECT_EQ(e.GetMessage(), ZString("Index out of range."));
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_EQ(a.Count(), 10);
    }
}
