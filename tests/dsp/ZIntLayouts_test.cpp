/*
 * Checks kernels that rearrange integer arrays: splitting and joining pairs, and spreading out or
 * thinning elements by a stride. The pair kernels get worked examples, including odd counts and
 * overlapping buffers. The stride kernels run on each listed body, to which the emulated AVX-512
 * functions declared here are added by address. A final comparison places sources and destinations
 * against guard pages and checks the wide bodies against the generic one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZIntLayouts.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// ZIntStrideKernel names a function type, so these lines declare functions, not objects. Their
// signature must match that of the kernel they are passed with, since the comparison template
// deduces one type F from both.
ZIntStrideKernel<int32_t> ZeroStuffI32, DecimateI32, AddDecimatedI32;
ZIntStrideKernel<int64_t> ZeroStuffI64, DecimateI64, AddDecimatedI64;
} // namespace kernels::avx512_emulated

namespace {

TEST(IntLayouts, PairExamples) {
    const int32_t five[5] = {1, 2, 3, 4, 5};
    int32_t first[3] = {9, 9, 9}, second[3] = {9, 9, 9};
    // The count is in input elements: 5 gives two whole pairs, the leftover 5 is dropped, and the
    // third output slots keep their 9.
    DeinterleavePairsI32(first, second, five, 5);
    EXPECT_EQ(std::vector<int32_t>(first, first + 3), (std::vector<int32_t>{1, 3, 9}));
    EXPECT_EQ(std::vector<int32_t>(second, second + 3), (std::vector<int32_t>{2, 4, 9}));
    const int64_t f[2] = {1, 3}, s[2] = {2, 4};
    int64_t joined[4] = {7, 7, 7, 7};
    // Here the count is in output elements, so 1 holds no whole pair and nothing is written.
    InterleavePairsI64(joined, f, s, 1);
    EXPECT_EQ(joined[0], 7);
    InterleavePairsI64(joined, f, s, 4);
    EXPECT_EQ(std::vector<int64_t>(joined, joined + 4), (std::vector<int64_t>{1, 2, 3, 4}));
    int32_t room[6] = {1, 2, 3};
    // The source is also the destination and grows from 3 to 6 elements. Writing from the front
    // would replace the 2 with a second 1 before it was read.
    DuplicateToPairsI32(room, room, 3);
    EXPECT_EQ(std::vector<int32_t>(room, room + 6), (std::vector<int32_t>{1, 1, 2, 2, 3, 3}));
    int64_t pairs[4] = {5, 6, 7, 8};
    // The count is in pairs; output i comes from input 2 * i, so shrinking in place can run
    // forwards.
    TakeFirstOfPairsI64(pairs, pairs, 2);
    EXPECT_EQ(pairs[0], 5);
    EXPECT_EQ(pairs[1], 7);
}

TEST(IntLayouts, StrideExamplesOnEveryBody) {
    for (auto& b : kt::AllBodies(ZeroStuffI32, &kernels::avx512_emulated::ZeroStuffI32)) {
        const int32_t src[2] = {1, 2};
        int32_t dst[6];
        // Each value is multiplied by the factor and followed by factor - 1 zeros: 1 becomes 3, 0,
        // 0.
        b.body(dst, src, 2, 3);
        EXPECT_EQ(std::vector<int32_t>(dst, dst + 6), (std::vector<int32_t>{3, 0, 0, 6, 0, 0})) << b.label;
        b.body(dst, src, 2, 1);
        EXPECT_EQ(std::vector<int32_t>(dst, dst + 2), (std::vector<int32_t>{1, 2})) << b.label;
        const int32_t big[1] = {INT32_MAX};
        b.body(dst, big, 1, 2); // wraps
        EXPECT_EQ(dst[0], -2) << b.label;
    }
    for (auto& b : kt::AllBodies(DecimateI64, &kernels::avx512_emulated::DecimateI64)) {
        const int64_t src[5] = {0, 1, 2, 3, 4};
        int64_t dst[3];
        // Output i is src[i * 2], so three outputs need only elements 0, 2 and 4.
        b.body(dst, src, 3, 2);
        EXPECT_EQ(std::vector<int64_t>(dst, dst + 3), (std::vector<int64_t>{0, 2, 4})) << b.label;
    }
    for (auto& b : kt::AllBodies(AddDecimatedI32, &kernels::avx512_emulated::AddDecimatedI32)) {
        int32_t dst[2] = {1, 1};
        const int32_t src[3] = {2, 3, 9};
        b.body(dst, src, 2, 1);
        EXPECT_EQ(std::vector<int32_t>(dst, dst + 2), (std::vector<int32_t>{3, 4})) << b.label;
        int32_t again[2] = {1, 1};
        const int32_t spaced[3] = {2, 9, 3};
        // With stride 2 the 9 in the middle is skipped: 1 + 2 and 1 + 3 give the same sums as the
        // stride 1 case.
        b.body(again, spaced, 2, 2);
        EXPECT_EQ(std::vector<int32_t>(again, again + 2), (std::vector<int32_t>{3, 4})) << b.label;
        int32_t wrap[1] = {INT32_MAX};
        const int32_t one[1] = {1};
        b.body(wrap, one, 1, 1);
        EXPECT_EQ(wrap[0], INT32_MIN) << b.label;
    }
}

TEST(IntLayouts, StrideKernelsWithAFactorBelowOneWriteNothing) {
    kt::GuardedRegion region(64);
    const int32_t src[4] = {1, 2, 3, 4};
    // The destination has room for zero elements in front of the guard page, so writing even one
    // element would fault.
    for (int32_t factor : {0, -1, -256}) {
        for (auto& b : kt::AllBodies(ZeroStuffI32, &kernels::avx512_emulated::ZeroStuffI32))
            b.body(region.Place<int32_t>(0, true), src, 4, factor);
        for (auto& b : kt::AllBodies(DecimateI32, &kernels::avx512_emulated::DecimateI32))
            b.body(region.Place<int32_t>(0, true), src, 4, factor);
        for (auto& b : kt::AllBodies(AddDecimatedI64, &kernels::avx512_emulated::AddDecimatedI64))
            b.body(region.Place<int64_t>(0, true), (const int64_t*)src, 2, factor);
    }
}

// Every body against the generic one for the factors 1, 2, 3, 256 and 257
// (and the other constant strides), sources against guard pages.
template <class T, class F> void IlCompareStride(const ZKernel<F>& kernel, F* emulated, bool stuff) {
    kt::GuardedRegion dstRegion(sizeof(T) * 70000), srcRegion(sizeof(T) * 70000);
    std::mt19937_64 rng(5);
    for (int32_t factor : {1, 2, 3, 4, 8, 16, 32, 64, 128, 256, 257}) {
        for (int32_t count : {1, 2, 3, 7, 8, 9, 17, 100, 257}) {
            // Thinning reads up to index (count - 1) * factor and no further. For count 3 and
            // factor 4 that is 9 elements, not 12, so a body that loads whole strides runs into
            // the guard page.
            const int64_t inputs = stuff ? count : (int64_t)(count - 1) * factor + 1;
            const int64_t outputs = stuff ? (int64_t)count * factor : count;
            // The largest case in these lists, 257 * 257 = 66049 outputs, fits within the limit;
            // longer lists must still respect the size of the regions.
            if (inputs > 70000 || outputs > 70000) continue;
            T* src = srcRegion.Place<T>((int32_t)inputs, true);
            for (int64_t i = 0; i < inputs; ++i)
                src[i] = (T)rng();
            // The adding kernels read the destination, so these values are restored before each
            // body runs.
            std::vector<T> prior(outputs);
            for (T& v : prior)
                v = (T)rng();
            T* dst = dstRegion.Place<T>((int32_t)outputs, true);
            std::copy(prior.begin(), prior.end(), dst);
            kernel.Bodies().generic(dst, src, count, factor);
            // The reference is copied out because the wide bodies write to the same guarded
            // destination.
            const std::vector<T> ref(dst, dst + outputs);
            for (auto& w : kt::WideBodies(kernel, emulated)) {
                std::copy(prior.begin(), prior.end(), dst);
                w.body(dst, src, count, factor);
                ASSERT_EQ(std::vector<T>(dst, dst + outputs), ref)
                    << kernel.Name() << " " << w.label << " factor " << factor << " count " << count;
            }
        }
    }
}

TEST(IntLayouts, AllBodiesAgreeWithTheGenericBody) {
    namespace e = kernels::avx512_emulated;
    // The flag says which side grows with the factor: true for the outputs of zero stuffing, false
    // for the inputs of the decimating kernels.
    IlCompareStride<int32_t>(ZeroStuffI32, &e::ZeroStuffI32, true);
    IlCompareStride<int64_t>(ZeroStuffI64, &e::ZeroStuffI64, true);
    IlCompareStride<int32_t>(DecimateI32, &e::DecimateI32, false);
    IlCompareStride<int64_t>(DecimateI64, &e::DecimateI64, false);
    IlCompareStride<int32_t>(AddDecimatedI32, &e::AddDecimatedI32, false);
    IlCompareStride<int64_t>(AddDecimatedI64, &e::AddDecimatedI64, false);
}

} // namespace
