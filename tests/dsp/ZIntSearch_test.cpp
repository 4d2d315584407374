/*
 * Checks threshold searches and absolute-difference measures over integer arrays, with the same
 * test bodies run for 32-bit and 64-bit elements. A traits template maps each element type to its
 * kernels, so the tests name only the operation. The expected values settle the edge cases: empty
 * input, the most negative value, whose magnitude wraps to itself, and hits placed at either end
 * of a guarded region.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/ZIntSearch.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

template <class T> struct IsTyped : testing::Test {};
using IsTypes = testing::Types<int32_t, int64_t>;
TYPED_TEST_SUITE(IsTyped, IsTypes);

// The kernels of one width, by operation.
template <class T> struct IsKernels;
// Each member returns a reference to a kernel, which the tests then call, hence the double
// parentheses in K::First()(...). A new operation needs an entry in both specialisations.
template <> struct IsKernels<int32_t> {
    static auto& Any() { return AnyAtLeastI32; }
    static auto& AnyMagnitude() { return AnyMagnitudeAtLeastI32; }
    static auto& First() { return FindFirstAtLeastI32; }
    static auto& FirstMagnitude() { return FindFirstMagnitudeAtLeastI32; }
    static auto& Last() { return FindLastAtLeastI32; }
    static auto& LastMagnitude() { return FindLastMagnitudeAtLeastI32; }
    static auto& Min() { return MinAbsDifferenceI32; }
    static auto& Max() { return MaxAbsDifferenceI32; }
    static auto& SumProduct() { return SumAbsProductI32; }
    static auto& Distance() { return AbsDistanceI32; }
    static auto& Floored() { return AbsDistanceFlooredI32; }
};
template <> struct IsKernels<int64_t> {
    static auto& Any() { return AnyAtLeastI64; }
    static auto& AnyMagnitude() { return AnyMagnitudeAtLeastI64; }
    static auto& First() { return FindFirstAtLeastI64; }
    static auto& FirstMagnitude() { return FindFirstMagnitudeAtLeastI64; }
    static auto& Last() { return FindLastAtLeastI64; }
    static auto& LastMagnitude() { return FindLastMagnitudeAtLeastI64; }
    static auto& Min() { return MinAbsDifferenceI64; }
    static auto& Max() { return MaxAbsDifferenceI64; }
    static auto& SumProduct() { return SumAbsProductI64; }
    static auto& Distance() { return AbsDistanceI64; }
    static auto& Floored() { return AbsDistanceFlooredI64; }
};

TYPED_TEST(IsTyped, SearchesStopAtTheFirstHitAndReadNothingBeyond) {
    using T = TypeParam;
    using K = IsKernels<T>;
    const T lowest = std::numeric_limits<T>::min();
    const std::vector<T> v = {1, 5, 3, 5};
    // The threshold is inclusive: a 5 meets a limit of 5, first at index 1 and last at index 3.
    EXPECT_EQ(K::First()(v.data(), 4, 5), 1);
    EXPECT_EQ(K::Last()(v.data(), 4, 5), 3);
    EXPECT_EQ(K::First()(v.data(), 4, 6), -1);
    EXPECT_EQ(K::Last()(v.data(), 4, 6), -1);
    EXPECT_EQ(K::Any()(v.data(), 4, 6), 0);
    EXPECT_EQ(K::Any()(v.data(), 4, 5), 1);
    const std::vector<T> m = {-7, 2, lowest};
    EXPECT_EQ(K::AnyMagnitude()(m.data(), 2, 5), 1);
    EXPECT_EQ(K::FirstMagnitude()(m.data(), 3, 3), 0);
    // The magnitude of the most negative value is itself: never at least 0.
    EXPECT_EQ(K::LastMagnitude()(m.data(), 3, 0), 1);
    // Every value is at least lowest, so only the count can be the reason for finding nothing.
    for (int32_t count : {0, -1}) {
        EXPECT_EQ(K::Any()(v.data(), count, lowest), 0);
        EXPECT_EQ(K::First()(v.data(), count, lowest), -1);
        EXPECT_EQ(K::LastMagnitude()(v.data(), count, lowest), -1);
    }
    // A hit in front of a guard page: the scans read up to it and stop.
    kt::GuardedRegion region(4096);
    T* back = region.Place<T>(3, true);
    back[0] = 0;
    back[1] = 0;
    back[2] = 9;
    EXPECT_EQ(K::First()(back, 3, 9), 2);
    // This time the block lies at the front of the region, so the backward scan must stop at
    // element 0 and not step below it.
    T* front = region.Place<T>(3, false);
    front[0] = 9;
    front[1] = 0;
    front[2] = 0;
    EXPECT_EQ(K::Last()(front, 3, 9), 0);
    // A negative threshold is met by any magnitude that does not wrap, here 9.
    EXPECT_EQ(K::FirstMagnitude()(front, 1, -1), 0);
}

TYPED_TEST(IsTyped, DistancesWrap) {
    using T = TypeParam;
    using K = IsKernels<T>;
    const T lowest = std::numeric_limits<T>::min(), highest = std::numeric_limits<T>::max();
    const std::vector<T> a = {0, 0}, b = {3, -4}, same = {8, -9};
    EXPECT_EQ(K::Min()(same.data(), same.data(), 2), 0);
    EXPECT_EQ(K::Max()(a.data(), b.data(), 2), 4);
    EXPECT_EQ(K::Min()(a.data(), b.data(), 2), 3);
    const std::vector<T> x = {2, -3}, y = {4, 5};
    // The magnitudes of the products are summed: |2 * 4| + |-3 * 5| = 8 + 15 = 23.
    EXPECT_EQ(K::SumProduct()(x.data(), y.data(), 2), 23);
    const std::vector<T> p = {5, -9}, q = {1, -2};
    // With a floor of 0 the second pair, both negative, adds nothing and leaves |5 - 1| = 4. With
    // the lowest floor it adds its full |-9 + 2| = 7, the same 11 as the plain distance.
    EXPECT_EQ(K::Floored()(p.data(), q.data(), 2, 0), 4);
    EXPECT_EQ(K::Floored()(p.data(), q.data(), 2, lowest), 11);
    EXPECT_EQ(K::Distance()(p.data(), q.data(), 2), 11);
    // highest - lowest wraps to -1, whose magnitude is 1; lowest's is itself.
    const std::vector<T> h = {highest, lowest}, l = {lowest, 0};
    EXPECT_EQ(K::Distance()(h.data(), l.data(), 1), 1);
    // The two magnitudes are 1 and lowest, compared as signed values: the wrapped one loses the
    // maximum and wins the minimum.
    EXPECT_EQ(K::Max()(h.data(), l.data(), 2), 1);
    EXPECT_EQ(K::Min()(h.data(), l.data(), 2), lowest);
    EXPECT_EQ(K::SumProduct()(h.data(), h.data(), 2), 1); // highest^2 wraps to 1, lowest^2 to 0
    EXPECT_EQ(K::Distance()(h.data(), l.data(), 2), (T)(lowest + 1));
    for (int32_t count : {0, -3}) {
        // Without elements the minimum is 0, not a large starting value.
        EXPECT_EQ(K::Min()(h.data(), l.data(), count), 0);
        EXPECT_EQ(K::Floored()(h.data(), l.data(), count, 0), 0);
    }
}

} // namespace
