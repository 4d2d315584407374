/*
 * Tests the kernels that rearrange elements: splitting, joining and duplicating pairs, and
 * spreading or thinning by a stride factor. Small examples fix the meaning of each kernel, and the
 * generic body then serves as the reference for the wider bodies over many counts, factors and
 * alignments. The stride kernels also run in an emulated AVX-512 form, passed in beside the bodies
 * the kernel object holds. Guarded memory turns accesses outside an array into faults, and preset
 * patterns expose stray writes where no guard stands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/ZLayouts.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// The kernel types are function types, so these lines declare functions, not variables. Their
// definitions must be linked in.
ZStrideFKernel ZeroStuffF, DecimateF, AddDecimatedF;
ZStrideDKernel ZeroStuffD, DecimateD, AddDecimatedD;
} // namespace kernels::avx512_emulated

namespace {

TEST(Layouts, PairExamplesOnEveryBody) {
    for (auto& b : kt::AllBodies(DeinterleavePairs32)) {
        kt::GuardedRegion region(64);
        // The fifth element lies beyond the guard: it must not be read.
        auto* src = region.Place<int32_t>(4, true);
        for (int i = 0; i < 4; ++i)
            src[i] = i + 1;
        int32_t first[2], second[2];
        // The count is in source elements, not pairs: 5 means two whole pairs, and the unpaired
        // fifth element has to be ignored.
        b.body(first, second, src, 5);
        EXPECT_EQ(std::vector<int32_t>(first, first + 2), (std::vector<int32_t>{1, 3})) << b.label;
        EXPECT_EQ(std::vector<int32_t>(second, second + 2), (std::vector<int32_t>{2, 4})) << b.label;
    }
    for (auto& b : kt::AllBodies(InterleavePairs64)) {
        const double first[2] = {1, 3}, second[2] = {2, 4};
        double dst[4] = {9, 9, 9, 9};
        // Here the count is in destination elements. One element is no whole pair, so nothing may
        // be written and dst[0] keeps its 9.
        b.body(dst, first, second, 1);
        EXPECT_EQ(dst[0], 9) << b.label;
        b.body(dst, first, second, 4);
        EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{1, 2, 3, 4})) << b.label;
    }
    for (auto& b : kt::AllBodies(DuplicateToPairs32)) {
        for (int32_t n : {3, 8, 19}) {
            std::vector<float> values((size_t)(2 * n));
            for (int32_t i = 0; i < n; ++i)
                values[(size_t)i] = (float)(i + 1);
            // Input i goes to positions 2i and 2i + 1, ahead of where it was read. A plain
            // front-to-back pass would overwrite input 2 while writing the pair for input 1, so
            // the order of reads and writes matters here.
            b.body(values.data(), values.data(), n); // in place
            for (int32_t i = 0; i < 2 * n; ++i)
                EXPECT_EQ(values[(size_t)i], (float)(i / 2 + 1)) << b.label << " " << n << " " << i;
        }
    }
    for (auto& b : kt::AllBodies(TakeFirstOfPairs64)) {
        const double src[4] = {1, 2, 3, 4};
        double dst[2];
        // The count is in outputs, so two results draw on four source elements.
        b.body(dst, src, 2);
        EXPECT_EQ(std::vector<double>(dst, dst + 2), (std::vector<double>{1, 3})) << b.label;
    }
}

TEST(Layouts, StrideExamplesOnEveryBody) {
    for (auto& b : kt::AllBodies(ZeroStuffF, &kernels::avx512_emulated::ZeroStuffF)) {
        const float src[2] = {1, 2};
        std::vector<float> dst(6, 9);
        // The count is in inputs. Each one is multiplied by the factor and followed by factor - 1
        // zeros, so 1 and 2 become 3, 0, 0, 6, 0, 0.
        b.body(dst.data(), src, 2, 3);
        EXPECT_EQ(dst, (std::vector<float>{3, 0, 0, 6, 0, 0})) << b.label;
        b.body(dst.data(), src, 2, 1);
        EXPECT_EQ(dst[0], 1) << b.label;
        EXPECT_EQ(dst[1], 2) << b.label;
    }
    for (auto& b : kt::AllBodies(DecimateD, &kernels::avx512_emulated::DecimateD)) {
        double values[5] = {0, 1, 2, 3, 4};
        // The count is in outputs, and output i takes source element 2i. Reads never fall behind
        // writes, so the array can serve as both.
        b.body(values, values, 3, 2); // in place
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{0, 2, 4})) << b.label;
    }
    for (auto& b : kt::AllBodies(AddDecimatedF, &kernels::avx512_emulated::AddDecimatedF)) {
        float dst[2] = {1, 1};
        const float src[3] = {2, 9, 3};
        b.body(dst, src, 2, 1);
        EXPECT_EQ(std::vector<float>(dst, dst + 2), (std::vector<float>{3, 10})) << b.label;
        dst[0] = dst[1] = 1;
        // Factor 2 passes over the 9 and adds source elements 0 and 2, giving 1 + 2 and 1 + 3.
        // With factor 1 the 9 was added as well.
        b.body(dst, src, 2, 2);
        EXPECT_EQ(std::vector<float>(dst, dst + 2), (std::vector<float>{3, 4})) << b.label;
    }
}

TEST(Layouts, StrideKernelsWithAFactorBelowOneWriteNothing) {
    // Formerly dst[0] was written even for an empty output. The arrays are
    // guarded empty ones: any access faults.
    kt::GuardedRegion region(64);
    float* f = region.Place<float>(0, true);
    double* d = region.Place<double>(0, true);
    const float src[4] = {1, 2, 3, 4};
    const double srcD[4] = {1, 2, 3, 4};
    // The count stays at 4 in these calls, so only the kernel's own handling of the factor can
    // keep it from touching the empty arrays.
    for (int32_t factor : {0, -1, -256}) {
        for (auto& b : kt::AllBodies(ZeroStuffF, &kernels::avx512_emulated::ZeroStuffF))
            b.body(f, src, 4, factor);
        for (auto& b : kt::AllBodies(DecimateF, &kernels::avx512_emulated::DecimateF))
            b.body(f, src, 4, factor);
        for (auto& b : kt::AllBodies(AddDecimatedD, &kernels::avx512_emulated::AddDecimatedD))
            b.body(d, srcD, 4, factor);
    }
}

// Every factor class: 1, the constant strides, and the general loop.
const int32_t kFactors[] = {1, 2, 3, 4, 7, 8, 16, 32, 64, 128, 256, 257};

// Compares the bodies of one stride kernel for every factor. The stuff flag tells whether the
// count passed to the body means inputs, as for zero stuffing, or outputs, as for the decimating
// kernels.
template <class T, class F> void CompareStride(const ZKernel<F>& kernel, F* emulated, bool stuff) {
    for (int32_t factor : kFactors) {
        // The guarded source holds the inputs the count reaches; the count
        // is what the arrays allow.
        kt::CompareBodies<T>(
            kernel, emulated, 1,
            [factor, stuff](auto* body, T* dst, T* const* src, int32_t n, const T*) {
                // n is the array length. For n = 10 and factor 3, zero stuffing takes 3 inputs and
                // writes 9 elements, while decimation yields 4 outputs from elements 0, 3, 6 and
                // 9. Counts of 0 or below pass through unchanged so that the bodies meet them too.
                const int32_t count = n <= 0 ? n : stuff ? n / factor : (n - 1) / factor + 1;
                if (stuff) {
                    // Zero stuffing needs only count of the n source elements. Taking the last
                    // ones puts the end of the input at the end of the array, where reading one
                    // too many is noticed.
                    body(dst, src[0] + n - count, count, factor);
                } else {
                    body(dst, src[0], count, factor);
                }
            },
            kt::Exact());
    }
}

TEST(Layouts, AllBodiesAgreeWithTheGenericBody) {
    CompareStride<float>(ZeroStuffF, &kernels::avx512_emulated::ZeroStuffF, true);
    CompareStride<double>(ZeroStuffD, &kernels::avx512_emulated::ZeroStuffD, true);
    CompareStride<float>(DecimateF, &kernels::avx512_emulated::DecimateF, false);
    CompareStride<double>(DecimateD, &kernels::avx512_emulated::DecimateD, false);
    CompareStride<float>(AddDecimatedF, &kernels::avx512_emulated::AddDecimatedF, false);
    CompareStride<double>(AddDecimatedD, &kernels::avx512_emulated::AddDecimatedD, false);
    // Pairs: float bit patterns, NaN payloads included, against the generic
    // body (the splits in DeinterleaveBothHalvesMatchTheGenericBody).
    kt::CompareBodies<double>(
        InterleavePairs64, nullptr, 2,
        [](auto* body, double* dst, double* const* src, int32_t n, const double*) {
            // n counts destination elements, so each source supplies only n / 2 of them.
            body(dst, src[0], src[1], n);
        },
        kt::Exact());
    kt::CompareBodies<float>(
        InterleavePairs32, nullptr, 2,
        [](auto* body, float* dst, float* const* src, int32_t n, const float*) {
            body(dst, src[0], src[1], n);
        },
        kt::Exact());
    kt::CompareBodies<double>(
        TakeFirstOfPairs64, nullptr, 1,
        [](auto* body, double* dst, double* const* src, int32_t n, const double*) {
            // Halving keeps the two source elements behind each output within the n available.
            body(dst, src[0], n / 2);
        },
        kt::Exact());
    kt::CompareBodies<float>(
        TakeFirstOfPairs32, nullptr, 1,
        [](auto* body, float* dst, float* const* src, int32_t n, const float*) { body(dst, src[0], n / 2); },
        kt::Exact());
    kt::CompareBodies<double>(
        DuplicateToPairs64, nullptr, 1,
        [](auto* body, double* dst, double* const* src, int32_t n, const double*) {
            // Each input fills two outputs, so n / 2 inputs fit the destination. For n = 7, 3
            // inputs write 6 elements and the last stays untouched.
            body(dst, src[0], n / 2);
        },
        kt::Exact());
}

TEST(Layouts, DeinterleaveBothHalvesMatchTheGenericBody) {
    std::mt19937 rng(8);
    for (int32_t n : kt::ComparisonCounts()) {
        // Only the array sizes use the clamped value; the bodies still receive the raw n,
        // including counts of 0 or below.
        const size_t m = n > 0 ? (size_t)n : 0;
        std::vector<uint64_t> src(m);
        for (auto& v : src)
            v = ((uint64_t)rng() << 32) | rng();
        // One slot more than the pairs need stays zero unless a body writes too far. The whole
        // vectors are compared, so such a write shows up as a mismatch.
        std::vector<uint64_t> f0(m / 2 + 1), s0(m / 2 + 1), f1(m / 2 + 1), s1(m / 2 + 1);
        std::vector<uint32_t> g0(m / 2 + 1), t0(m / 2 + 1), g1(m / 2 + 1), t1(m / 2 + 1);
        DeinterleavePairs64.Bodies().generic(f0.data(), s0.data(), src.data(), n);
        // n now counts 32-bit elements, so this reads just the first half of the bytes in src.
        DeinterleavePairs32.Bodies().generic(g0.data(), t0.data(), src.data(), n);
        for (auto& b : kt::WideBodies(DeinterleavePairs64)) {
            b.body(f1.data(), s1.data(), src.data(), n);
            EXPECT_EQ(f0, f1) << n;
            EXPECT_EQ(s0, s1) << n;
        }
        for (auto& b : kt::WideBodies(DeinterleavePairs32)) {
            b.body(g1.data(), t1.data(), src.data(), n);
            EXPECT_EQ(g0, g1) << n;
            EXPECT_EQ(t0, t1) << n;
        }
        // The n duplicated 32-bit pairs fill half of this space. The zeros in the other half take
        // part in the comparison and reveal writes past the end.
        std::vector<uint64_t> d0(2 * m), d1(2 * m);
        DuplicateToPairs32.Bodies().generic(d0.data(), src.data(), n);
        for (auto& b : kt::WideBodies(DuplicateToPairs32)) {
            b.body(d1.data(), src.data(), n);
            EXPECT_EQ(d0, d1) << n;
        }
    }
}

// Every start of either channel and of the destination within a vector, over
// counts around the 32-bit interleave's whole-vector steps, gives the generic
// body's result and writes nothing past it.
TEST(Layouts, InterleaveOfEveryAlignmentMatchesTheGenericBody) {
    std::mt19937 rng(11);
    std::vector<uint32_t> first(1100), second(1100);
    for (size_t i = 0; i < first.size(); ++i) {
        first[i] = rng();
        second[i] = rng();
    }
    for (int32_t n : {31, 32, 33, 47, 48, 63, 64, 95, 1000, 1001}) {
        for (int32_t f = 0; f < 8; ++f) {
            // The second channel starts aligned with offset 0, level with the first, or mirrored
            // against it: for f = 2 the starts are 0, 2 and 5.
            for (int32_t s : {0, f, 7 - f}) {
                for (int32_t d : {0, 1, 5}) {
                    // The 16 spare elements leave room for the offset d and at least 11 patterned
                    // elements behind the output. Comparing everything also covers the elements
                    // before d.
                    std::vector<uint32_t> ref(n + 16, 0xA5A5A5A5u), out(n + 16, 0xA5A5A5A5u);
                    InterleavePairs32.Bodies().generic(ref.data() + d, first.data() + f, second.data() + s,
                                                       n);
                    for (auto& b : kt::WideBodies(InterleavePairs32)) {
                        // Without a refill, correct output left by the previous body could hide an
                        // element this one fails to write.
                        std::fill(out.begin(), out.end(), 0xA5A5A5A5u);
                        b.body(out.data() + d, first.data() + f, second.data() + s, n);
                        EXPECT_EQ(ref, out)
                            << b.label << " n " << n << " offsets " << f << " " << s << " " << d;
                    }
                }
            }
        }
    }
}

// Every count the comparisons use, every start of both channels and of the
// destination within a vector, the arrays against guard pages: each channel
// holds just its pairs and the destination just the paired elements, so a
// read or write of one element too many (or an odd last element written)
// faults, and one too few or out of order differs from the generic body.
template <class T> void InterleaveAtEveryCountAndStart(const ZKernel<ZInterleaveKernel>& kernel) {
    std::mt19937_64 rng(12);
    kt::GuardedRegion firstRegion(8192), secondRegion(8192), dstRegion(16384);
    std::vector<int32_t> counts = kt::ComparisonCounts();
    counts.push_back(1001);
    for (int32_t n : counts) {
        // n / 2 drops the odd last element, so the arrays hold 3 pairs for n = 7 while the body is
        // still told 7.
        const int32_t pairs = n > 0 ? n / 2 : 0;
        std::vector<T> a((size_t)pairs), b((size_t)pairs), ref((size_t)(2 * pairs));
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = (T)rng();
            b[i] = (T)rng();
        }
        kernel.Bodies().generic(ref.data(), a.data(), b.data(), n);
        const T unwritten = (T)0xA5A5A5A5A5A5A5A5u;
        for (bool againstEnd : {true, false}) {
            // An array placed against its end has no room to shift, so only start 0 is possible.
            // Otherwise the starts cover 32 bytes, 8 for 32-bit and 4 for 64-bit elements, which
            // makes 512 or 64 combinations per count.
            const int32_t starts = againstEnd ? 1 : 32 / (int32_t)sizeof(T);
            for (int32_t f = 0; f < starts; ++f) {
                for (int32_t s = 0; s < starts; ++s) {
                    for (int32_t d = 0; d < starts; ++d) {
                        T* first = firstRegion.Place<T>(pairs, againstEnd) + f;
                        T* second = secondRegion.Place<T>(pairs, againstEnd) + s;
                        T* out = dstRegion.Place<T>(2 * pairs, againstEnd) + d;
                        std::copy(a.begin(), a.end(), first);
                        std::copy(b.begin(), b.end(), second);
                        for (auto& body : kt::AllBodies(kernel)) {
                            // With room behind the output, one extra element is set as a marker
                            // and checked after the call. Against the end that element would lie
                            // in the guard, which does the same job.
                            std::fill(out, out + 2 * pairs + (againstEnd ? 0 : 1), unwritten);
                            body.body(out, first, second, n);
                            // A failed assertion returns from this function only, so the test
                            // still goes on to the other kernel.
                            ASSERT_EQ(std::vector<T>(out, out + 2 * pairs), ref)
                                << kernel.Name() << " " << body.label << " n " << n << " starts " << f << " "
                                << s << " " << d;
                            if (!againstEnd) ASSERT_EQ(out[2 * pairs], unwritten) << body.label << " n " << n;
                        }
                    }
                }
            }
        }
    }
}

TEST(Layouts, InterleaveTouchesOnlyItsPairsAtEveryCountAndStart) {
    InterleaveAtEveryCountAndStart<uint32_t>(InterleavePairs32);
    InterleaveAtEveryCountAndStart<uint64_t>(InterleavePairs64);
}

} // namespace
