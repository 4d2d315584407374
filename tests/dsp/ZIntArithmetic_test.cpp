/*
 * Checks integer array kernels (adding, scaling, clamping, mixing, powers, sums of squares)
 * against small hand-worked results, with overflow expected to wrap modulo 2^32 or 2^64. The
 * examples call the kernel objects directly, and one control product is also run body by body. The
 * last part takes the generic body of each control product as the reference and demands equal
 * output from its wide bodies, out of place and in place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZIntArithmetic.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

TEST(IntArithmetic, Examples) {
    const int32_t src[3] = {-3, 0, 5};
    int32_t dst[4];
    // The sum is scaled first and clamped last: (-3 + 1) * 10 = -20 is raised to 0, and (5 + 1) *
    // 10 = 60 is cut to 25.
    AddThenScaleClampI32(dst, src, 3, 1, 10, 0, 25);
    EXPECT_EQ(std::vector<int32_t>(dst, dst + 3), (std::vector<int32_t>{0, 10, 25}));
    const int32_t control[2] = {10, 20}, ramp[4] = {1, 2, 3, 4};
    for (auto& b : kt::AllBodies(MultiplyByControlI32)) {
        // With shift 1, element i uses control[i >> 1]: 10 serves elements 0 and 1, and 20 serves
        // elements 2 and 3.
        b.body(dst, ramp, control, 4, 1);
        EXPECT_EQ(std::vector<int32_t>(dst, dst + 4), (std::vector<int32_t>{10, 20, 60, 80})) << b.label;
    }
    int64_t values[2] = {5, 6};
    const int64_t y[2] = {7, 8}, gv[2] = {1, 0}, gy[2] = {0, 1};
    MixInPlaceByArraysI64(values, y, 2, gv, gy);
    EXPECT_EQ(std::vector<int64_t>(values, values + 2), (std::vector<int64_t>{5, 8}));
    const int32_t minusTwo[1] = {-2}, twoFiftySix[1] = {256};
    PowerOf3I32(dst, minusTwo, 1);
    EXPECT_EQ(dst[0], -8);
    // 256^4 is 2^32, whose low 32 bits are 0.
    PowerOf4I32(dst, twoFiftySix, 1);
    EXPECT_EQ(dst[0], 0);
    const int32_t three[1] = {3}, four[1] = {4}, one[1] = {1}, two[1] = {2};
    const int32_t* pair[2] = {three, four};
    const int32_t* triple[3] = {one, two, two};
    SumOfSquaresI32(dst, pair, 2, 1);
    EXPECT_EQ(dst[0], 25);
    SumOfSquaresI32(dst, triple, 3, 1);
    EXPECT_EQ(dst[0], 9);
    SumOfSquaresScaledI32(dst, triple, 3, 1, -2);
    EXPECT_EQ(dst[0], -18);
    SumOfSquaresI32(dst, triple, 0, 1); // none: the first array's square
    EXPECT_EQ(dst[0], 1);
    int64_t out1[1] = {9}, out2[1] = {9};
    // An empty or negative count comes back unchanged and leaves the output at 9.
    for (int32_t count : {0, -4})
        EXPECT_EQ(MultiplyToTwoI64(out1, out2, y, y, count), count);
    EXPECT_EQ(out1[0], 9);
    // Both outputs gain the same product: 9 + 7 * 7 = 58.
    EXPECT_EQ(AccumulateProductToTwoI64(out1, out2, y, y, 1), 1);
    EXPECT_EQ(out1[0], 58);
    EXPECT_EQ(out2[0], 58);
}

TEST(IntArithmetic, EverythingWraps) {
    const int32_t top[2] = {INT32_MAX, INT32_MIN};
    int32_t dst[2];
    AddThenScaleI32(dst, top, 2, 1, 1);
    EXPECT_EQ(dst[0], INT32_MIN);
    MulAddScalarI32(dst, top, 2, 2, 0);
    EXPECT_EQ(std::vector<int32_t>(dst, dst + 2), (std::vector<int32_t>{-2, 0}));
    MixTwoI32(dst, top, top, 2, 1, 1);
    EXPECT_EQ(std::vector<int32_t>(dst, dst + 2), (std::vector<int32_t>{-2, 0}));
    int32_t acc[2] = {INT32_MAX, 0};
    AddScaledI32(acc, top, 1, 1);
    EXPECT_EQ(acc[0], -2);
    const int64_t big[1] = {INT64_MAX};
    int64_t d64[1] = {1}, e64[1] = {1};
    AddMultiplyScaledI64(d64, big, big, 1, 1); // INT64_MAX^2 wraps to 1
    EXPECT_EQ(d64[0], 2);
    // INT64_MAX * 2 wraps to -2, which is added to the 2 in d64 and the 1 in e64.
    AccumulateScaledToTwoI64(d64, e64, big, 1, 2);
    EXPECT_EQ(d64[0], 0);
    EXPECT_EQ(e64[0], -1);
    PowerOf3I64(d64, big, 1);
    EXPECT_EQ(d64[0], INT64_MAX); // (2^63 - 1)^3 = 2^63 - 1 modulo 2^64
}

// The control products' bodies agree for every shift, the control array
// against a guard page.
template <class T, class F> void ArCompareControl(const ZKernel<F>& kernel) {
    kt::GuardedRegion controlRegion(sizeof(T) * 1100);
    std::mt19937_64 rng(13);
    for (uint32_t shift : {0u, 1u, 2u, 3u, 4u, 7u, 31u, 32u, 35u}) {
        for (int32_t n : {1, 3, 4, 5, 8, 9, 16, 17, 67, 1000}) {
            // One more than the last control index, with only the low five bits of the shift
            // counting, so 35 acts as 3. For n = 9 and shift 2 that is (8 >> 2) + 1 = 3 values;
            // reading a fourth would hit the guard page.
            const int32_t values = (int32_t)(((uint32_t)(n - 1) >> (shift & 31)) + 1);
            T* control = controlRegion.Place<T>(values, true);
            for (int32_t i = 0; i < values; ++i)
                control[i] = (T)rng();
            std::vector<T> src(n), prior(n);
            for (int32_t i = 0; i < n; ++i) {
                src[i] = (T)rng();
                prior[i] = (T)rng();
            }
            // The accumulating kernels read their destination, so the reference and each candidate
            // must start from the same prior values.
            std::vector<T> ref = prior;
            kernel.Bodies().generic(ref.data(), src.data(), control, n, shift);
            for (auto& w : kt::WideBodies(kernel)) {
                std::vector<T> out = prior;
                w.body(out.data(), src.data(), control, n, shift);
                ASSERT_EQ(out, ref) << kernel.Name() << " shift " << shift << " count " << n;
                out = src; // in place over src
                w.body(out.data(), out.data(), control, n, shift);
                std::vector<T> inPlace = src;
                kernel.Bodies().generic(inPlace.data(), inPlace.data(), control, n, shift);
                ASSERT_EQ(out, inPlace) << kernel.Name() << " in place";
            }
        }
    }
}

TEST(IntArithmetic, ControlProductBodiesAgree) {
    ArCompareControl<int32_t>(MultiplyByControlI32);
    ArCompareControl<int32_t>(AddMultiplyByControlI32);
    ArCompareControl<int64_t>(MultiplyByControlI64);
    ArCompareControl<int64_t>(AddMultiplyByControlI64);
}

} // namespace
