/*
 * Checks kernels that convert integer arrays to other integer widths or to floating point, many of
 * them with a gain. The worked examples pin down where wrapping and rounding happen, above all
 * whether the product is formed before or after the conversion. Two comparison templates then hold
 * the wide bodies to the generic body's output: one over random values and many counts, the other
 * over shifted output positions. Small lambdas adapt the differing argument lists, so that one
 * template serves kernels with and without gains.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZIntConversions.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

TEST(IntConversions, Examples) {
    const int32_t twentyThousand[1] = {20000}, k64[1] = {65536}, minusOne[1] = {-1};
    int16_t s16[1];
    int32_t s32[1];
    int64_t s64[1];
    // 20000 * 2 = 40000 does not fit 16 bits and becomes 40000 - 65536 = -25536.
    ScaleToI16I32(s16, twentyThousand, 1, 2);
    EXPECT_EQ(s16[0], -25536);
    // The product is formed in 64 bits, so 2^16 * 2^16 = 2^32 survives here, while the 32-bit
    // output below keeps only its low half, 0.
    ScaleToI64I32(s64, k64, 1, 65536);
    EXPECT_EQ(s64[0], int64_t(1) << 32);
    ScaleToI32I32(s32, k64, 1, 65536);
    EXPECT_EQ(s32[0], 0);
    const int64_t wide[1] = {(int64_t(1) << 32) + 5};
    // Only the low 32 bits reach the output: (2^32 + 5) * 3 leaves 5 * 3 = 15.
    ScaleToI32I64(s32, wide, 1, 3);
    EXPECT_EQ(s32[0], 15);
    ScaleToI16I64(s16, wide, 1, 1);
    EXPECT_EQ(s16[0], 5);
    WidenI32ToI64(s64, minusOne, 1);
    EXPECT_EQ(s64[0], -1);
    // This kernel multiplies as 32-bit integers and converts afterwards, so 2^32 has already
    // wrapped to 0. ConvertScale below converts first and keeps 4294967296.
    for (auto& b : kt::AllBodies(ScaleI32ToF)) {
        float f[1];
        b.body(f, k64, 1, 65536);
        EXPECT_EQ(f[0], 0.0f) << b.label;
    }
    for (auto& b : kt::AllBodies(ConvertScaleI32ToF)) {
        float f[1];
        b.body(f, k64, 1, 65536.0f);
        EXPECT_EQ(f[0], 4294967296.0f) << b.label;
    }
    // A float has 24 significant bits, so 2^24 + 1 lies halfway between two floats and rounds to
    // the even one, 2^24.
    for (auto& b : kt::AllBodies(AddI64IntoF)) {
        const int64_t odd[1] = {(int64_t(1) << 24) + 1};
        float f[1] = {0};
        b.body(f, odd, 1);
        EXPECT_EQ(f[0], 16777216.0f) << b.label;
    }
    for (auto& b : kt::AllBodies(ScaleRampI32ToD)) {
        const int32_t tens[3] = {10, 10, 10};
        double d[3];
        // The last two arguments are the starting gain and its step per element, so the gains are
        // 1, 2 and 3.
        b.body(d, tens, 3, 1, 1);
        EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{10, 20, 30})) << b.label;
    }
    for (auto& b : kt::AllBodies(ScaleRampI64ToF)) {
        const int64_t tens[3] = {10, 10, 10}, four[1] = {4};
        float f[3];
        b.body(f, tens, 3, 1, 1);
        EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{10, 20, 30})) << b.label;
        // 4 * 2^62 = 2^64 wraps to 0 in the 64-bit integer product, before any rounding to float.
        b.body(f, four, 1, int64_t(1) << 62, 0);
        EXPECT_EQ(f[0], 0.0f) << b.label;
    }
    // The whole part is the low 32 bits read as signed, and the rest is what must be added to it
    // to restore the input. For 2^31 the whole part is -2^31, so the rest is 2^32.
    const int64_t split[4] = {5, (int64_t(1) << 32) + 7, int64_t(1) << 31, -3};
    int32_t whole[4];
    int64_t rest[4];
    SplitIntFracI64(whole, rest, split, 4);
    EXPECT_EQ(std::vector<int32_t>(whole, whole + 4), (std::vector<int32_t>{5, 7, INT32_MIN, -3}));
    EXPECT_EQ(std::vector<int64_t>(rest, rest + 4),
              (std::vector<int64_t>{0, int64_t(1) << 32, int64_t(1) << 32, 0}));
    int32_t fraction[2] = {9, 9}, w[2];
    const int32_t ints[2] = {-4, 4};
    // A 32-bit integer is all whole part, so the fractions are overwritten with 0.
    SplitIntFracI32(w, fraction, ints, 2);
    EXPECT_EQ(std::vector<int32_t>(fraction, fraction + 2), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(std::vector<int32_t>(w, w + 2), (std::vector<int32_t>{-4, 4}));
    int64_t copy[2] = {1, 1};
    const int64_t from[2] = {INT64_MIN, INT64_MAX};
    CopyI64(copy, from, 2);
    EXPECT_EQ(copy[1], INT64_MAX);
    CopyI64(copy, from, -1);
}

// The float-output kernels' bodies give the same bits for random integers
// of every size, counts across the vector blocks.
template <class D, class S, class F, class Call> void IcCompare(const ZKernel<F>& kernel, Call call) {
    std::mt19937_64 rng(21);
    for (int32_t n : kt::ComparisonCounts()) {
        // The counts may be zero or negative: the vectors then stay empty, while the kernel still
        // receives the original n.
        const int32_t m = n > 0 ? n : 0;
        std::vector<S> src(m);
        // The random right shift of 0 to 63 bits mixes large and small magnitudes, so some
        // conversions are exact and others must round.
        for (S& v : src)
            v = (S)(rng() >> (rng() % 64));
        std::vector<D> prior(m);
        // Dividing by 7 leaves fractions in the prior values, which makes the rounding of the
        // adding and subtracting kernels matter.
        for (D& v : prior)
            v = (D)(int32_t)rng() / 7;
        std::vector<D> ref = prior;
        call(kernel.Bodies().generic, ref.data(), src.data(), n);
        for (auto& w : kt::WideBodies(kernel)) {
            std::vector<D> out = prior;
            call(w.body, out.data(), src.data(), n);
            ASSERT_EQ(kt::FirstDifferenceAt(out.data(), ref), -1)
                << kernel.Name() << " " << w.label << " " << n;
        }
    }
}

TEST(IntConversions, FloatOutputBodiesAgree) {
    auto plain = [](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n); };
    IcCompare<float, int32_t>(AddI32IntoF, plain);
    IcCompare<double, int32_t>(AddI32IntoD, plain);
    IcCompare<float, int32_t>(SubtractI32FromF, plain);
    IcCompare<double, int32_t>(SubtractI32FromD, plain);
    IcCompare<float, int64_t>(AddI64IntoF, plain);
    IcCompare<double, int64_t>(AddI64IntoD, plain);
    IcCompare<float, int64_t>(SubtractI64FromF, plain);
    IcCompare<double, int64_t>(SubtractI64FromD, plain);
    auto scaled = [](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n, 77777); };
    IcCompare<float, int32_t>(ScaleI32ToF, scaled);
    IcCompare<double, int32_t>(ScaleI32ToD, scaled);
    IcCompare<float, int64_t>(ScaleI64ToF, scaled);
    IcCompare<double, int64_t>(ScaleI64ToD, scaled);
    auto converted = [](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n, 1.0f / 3); };
    IcCompare<float, int32_t>(ConvertScaleI32ToF, converted);
    IcCompare<double, int32_t>(ConvertScaleI32ToD, converted);
    IcCompare<float, int64_t>(ConvertScaleI64ToF, converted);
    IcCompare<double, int64_t>(ConvertScaleI64ToD, converted);
    // A 32-bit gain would pass INT32_MAX at element 3, where it reaches -123456789 + 3 * 987654321
    // = 2839506174, so the 32-bit ramps are driven past their range.
    auto ramp = [](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n, -123456789, 987654321); };
    IcCompare<float, int32_t>(ScaleRampI32ToF, ramp);
    IcCompare<double, int32_t>(ScaleRampI32ToD, ramp);
    IcCompare<float, int64_t>(ScaleRampI64ToF, ramp);
    IcCompare<double, int64_t>(ScaleRampI64ToD, ramp);
}

// The wide bodies write single elements up to a 32-byte boundary of the
// output first: every offset of the output from that boundary gives the
// generic body's values, the elements around the range untouched.
template <class D, class F, class Call> void IcCompareAtOffsets(const ZKernel<F>& kernel, Call call) {
    std::mt19937 rng(4);
    std::vector<int32_t> src(64);
    for (int32_t& v : src)
        v = (int32_t)rng();
    // Eight floats fill 32 bytes, so these offsets cover each float position; for doubles, offsets
    // 4 to 7 repeat the positions of 0 to 3.
    for (int32_t offset = 0; offset < 8; ++offset) {
        for (int32_t n : {1, 5, 8, 13, 40}) {
            // The alignment puts offset 0 on a boundary. The furthest write ends at element 7 + 40
            // = 47, which leaves untouched elements behind it to check.
            alignas(64) D ref[64], out[64];
            for (int32_t i = 0; i < 64; ++i)
                ref[i] = out[i] = (D)i;
            call(kernel.Bodies().generic, ref + offset, src.data(), n);
            for (auto& w : kt::WideBodies(kernel)) {
                // Each body starts again from the index pattern, so a previous body's output
                // cannot hide an element it failed to write.
                for (int32_t i = 0; i < 64; ++i)
                    out[i] = (D)i;
                call(w.body, out + offset, src.data(), n);
                // All 64 elements are compared, not just the n written ones, so a stray write
                // before or after the range shows up.
                for (int32_t i = 0; i < 64; ++i)
                    ASSERT_TRUE(kt::Identical(out[i], ref[i]))
                        << kernel.Name() << " " << w.label << " offset " << offset << " n " << n << " at "
                        << i;
            }
        }
    }
}

TEST(IntConversions, WideBodiesAgreeAtEveryOutputOffset) {
    auto plain = [](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n); };
    IcCompareAtOffsets<float>(AddI32IntoF, plain);
    IcCompareAtOffsets<double>(SubtractI32FromD, plain);
    auto converted = [](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n, 1.0f / 3); };
    IcCompareAtOffsets<float>(ConvertScaleI32ToF, converted);
    IcCompareAtOffsets<double>(ConvertScaleI32ToD, converted);
    auto ramp = [](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n, 3, -7); };
    IcCompareAtOffsets<float>(ScaleRampI32ToF, ramp);
    IcCompareAtOffsets<double>(ScaleRampI32ToD, ramp);
}

} // namespace
