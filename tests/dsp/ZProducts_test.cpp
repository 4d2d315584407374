/*
 * Checks kernels that scale and multiply arrays, some writing two outputs in one pass and some
 * taking one control value for a whole block of elements. Small examples fix the arithmetic on the
 * bodies that kt::AllBodies lists, then generated inputs hold the wide bodies to the generic one.
 * The single-output accumulating kernels differ: their wide bodies are held to a fused
 * multiply-add, which rounds once, so they need not equal the generic result. Buffers that end at
 * a guard page turn an access past the end into a crash, and the last test lets outputs overlay
 * inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/ZProducts.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

using L = long double;

TEST(Products, ExamplesOnEveryBody) {
    // Both outputs are plain overwrites, so they can start uninitialised: 1 * 2 and 2 * 2 give {2,
    // 4} in each.
    for (auto& b : kt::AllBodies(ScaleToTwoF)) {
        const float src[2] = {1, 2};
        float first[2], second[2];
        b.body(first, second, src, 2, 2.0f);
        EXPECT_EQ(std::vector<float>(first, first + 2), (std::vector<float>{2, 4})) << b.label;
        EXPECT_EQ(std::vector<float>(second, second + 2), (std::vector<float>{2, 4})) << b.label;
    }
    // Each output adds the products 2 * 4 = 8 and 3 * 5 = 15 to its own old contents: 1 + 8 = 9
    // and 1 + 15 = 16, against 10 + 8 = 18 and 10 + 15 = 25. The different starting values would
    // expose a body that copied one output to the other.
    for (auto& b : kt::AllBodies(AccumulateProductToTwoD)) {
        double first[2] = {1, 1}, second[2] = {10, 10};
        const double a[2] = {2, 3}, bb[2] = {4, 5};
        b.body(first, second, a, bb, 2);
        EXPECT_EQ(std::vector<double>(first, first + 2), (std::vector<double>{9, 16})) << b.label;
        EXPECT_EQ(std::vector<double>(second, second + 2), (std::vector<double>{18, 25})) << b.label;
    }
    const float four[1] = {4}, three[1] = {3};
    // 4 * 0.5 * 3 = 6; dst is overwritten, so its old value does not matter.
    for (auto& b : kt::AllBodies(MultiplyScaledF)) {
        float dst[1];
        b.body(dst, four, three, 1, 0.5f);
        EXPECT_EQ(dst[0], 6) << b.label;
    }
    // The same product is added to the old dst: 1 + 4 * 0.5 * 3 = 7.
    for (auto& b : kt::AllBodies(AddMultiplyScaledD)) {
        const double a[1] = {4}, bb[1] = {3};
        double dst[1] = {1};
        b.body(dst, a, bb, 1, 0.5);
        EXPECT_EQ(dst[0], 7) << b.label;
    }
    for (auto& b : kt::AllBodies(MultiplyByControlF)) {
        const float control[4] = {10, 20, 3, 4}, src[4] = {1, 2, 3, 4};
        float dst[4];
        // Element i is multiplied by control[i >> shift]. With shift 1, elements 0 and 1 use 10
        // and elements 2 and 3 use 20, giving 10, 20, 60, 80; the control values 3 and 4 play no
        // part.
        b.body(dst, src, control, 4, 1);
        EXPECT_EQ(std::vector<float>(dst, dst + 4), (std::vector<float>{10, 20, 60, 80})) << b.label;
        const float squares[4] = {1, 2, 3, 4};
        // Shift 0 pairs every element with its own control value, so equal arrays give squares.
        b.body(dst, src, squares, 4, 0);
        EXPECT_EQ(std::vector<float>(dst, dst + 4), (std::vector<float>{1, 4, 9, 16})) << b.label;
        b.body(dst, src, squares, 4, 32); // only the low five bits count: 0
        EXPECT_EQ(std::vector<float>(dst, dst + 4), (std::vector<float>{1, 4, 9, 16})) << b.label;
    }
    for (auto& b : kt::AllBodies(AddMultiplyByControlD)) {
        const double control[1] = {2}, src[4] = {1, 2, 3, 4};
        double dst[4] = {1, 1, 1, 1};
        // With shift 2 all four elements share control[0], so the result is 1 + 2 * src[i], and
        // one control value is enough.
        b.body(dst, src, control, 4, 2);
        EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{3, 5, 7, 9})) << b.label;
    }
}

// There are no expectations because a stray access shows up as a crash: f is placed for zero
// elements at the guarded end of the region. The negative count matters because a body that took
// it as unsigned would see a huge length.
TEST(Products, CountsOfZeroOrLessWriteNothing) {
    kt::GuardedRegion region(64);
    float* f = region.Place<float>(0, true);
    for (int32_t count : {0, -5}) {
        for (auto& b : kt::AllBodies(AccumulateScaledToTwoF))
            b.body(f, f, f, count, 1.0f);
        for (auto& b : kt::AllBodies(MultiplyToTwoF))
            b.body(f, f, f, f, count);
        for (auto& b : kt::AllBodies(AddMultiplyScaledF))
            b.body(f, f, f, count, 1.0f);
        for (auto& b : kt::AllBodies(AddMultiplyByControlF))
            b.body(f, f, f, count, 3);
    }
}

// The control array holds exactly ((count - 1) >> shift) + 1 values, against
// a guard page; every body reads nothing past it.
template <class T, class F> void PrCompareControl(const ZKernel<F>& kernel, bool add) {
    // Room for 1100 values covers the largest count, 1000, for the control array too, since shift
    // 0 needs one control value per element.
    kt::GuardedRegion controlRegion(sizeof(T) * 1100), srcRegion(sizeof(T) * 1100);
    std::mt19937 rng(11);
    // Shift 9 makes blocks of 512, so 1000 elements use two control values, while 31 leaves one
    // value for the counts tried here. Shifts 33 and 36 must act as 1 and 4, because the low five
    // bits alone count.
    for (uint32_t shift : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 31u, 33u, 36u}) {
        for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 67, 1000}) {
            // For n = 17 and shift 2 this is (16 >> 2) + 1 = 5: four full blocks and one block
            // holding a single element. The mask is needed in the test as well, since C++ leaves a
            // shift of a 32-bit value by 32 or more undefined.
            const int32_t values = (int32_t)(((uint32_t)(n - 1) >> (shift & 31)) + 1);
            T* control = controlRegion.Place<T>(values, true);
            T* src = srcRegion.Place<T>(n, true);
            std::vector<T> dst0(n);
            for (int32_t i = 0; i < values; ++i)
                control[i] = kt::AwkwardValue<T>(rng, 5);
            for (int32_t i = 0; i < n; ++i) {
                src[i] = kt::AwkwardValue<T>(rng, 5);
                dst0[i] = kt::AwkwardValue<T>(rng, 5);
            }
            // Each run starts from a fresh copy of dst0, because an accumulating body changes its
            // output and would otherwise feed the next run.
            std::vector<T> ref = dst0;
            kernel.Bodies().generic(ref.data(), src, control, n, shift);
            for (auto& w : kt::WideBodies(kernel)) {
                std::vector<T> out = dst0;
                w.body(out.data(), src, control, n, shift);
                for (int32_t i = 0; i < n; ++i) {
                    const T c = control[(uint32_t)i >> (shift & 31)];
                    // The accumulating kernel is held to c * src + dst0 rounded once, which a
                    // multiply followed by an add need not give. The plain kernel has a single
                    // rounding, so it must match the generic body.
                    const bool same = add ? kt::Identical(out[i], (T)std::fma(c, src[i], dst0[i]))
                                          : kt::Identical(out[i], ref[i]);
                    ASSERT_TRUE(same)
                        << kernel.Name() << " shift " << shift << " count " << n << " element " << i;
                }
            }
        }
    }
}

// T appears in no parameter type, so callers must name it; the function types are deduced. A plain
// kernel and its accumulating partner share one function type, so swapping two arguments of a pair
// still compiles and shows up only as failed comparisons.
template <class T, class ToTwo, class ProductToTwo, class Scaled, class Control>
void PrCompareAll(const ZKernel<ToTwo>& scaleToTwo, const ZKernel<ToTwo>& accumulateScaled,
                  const ZKernel<ProductToTwo>& multiplyToTwo, const ZKernel<ProductToTwo>& accumulateProduct,
                  const ZKernel<Scaled>& multiplyScaled, const ZKernel<Scaled>& addMultiplyScaled,
                  const ZKernel<Control>& byControl, const ZKernel<Control>& addByControl) {
    // The two outputs go to dst and to a copy of dst's prior contents in
    // source slot 1; both must hold the same values.
    // The second output goes to a copy of dst's prior contents; both must
    // end with the same values.
    kt::CompareBodies<T>(
        scaleToTwo, nullptr, 1,
        [&](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
            // The count may be zero or negative, and a negative one converted to a vector size
            // would ask for an enormous allocation, so it is clamped here while the body still
            // gets the raw n.
            std::vector<T> second(n > 0 ? n : 0);
            body(dst, second.data(), src[0], n, s[0]);
            EXPECT_EQ(kt::FirstDifferenceAt(dst, second), -1);
        },
        kt::Exact());
    kt::CompareBodies<T>(
        accumulateScaled, nullptr, 1,
        [&](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
            // Accumulation depends on the old contents, so second must copy dst before the call
            // for the two outputs to end equal.
            std::vector<T> second(dst, dst + (n > 0 ? n : 0));
            body(dst, second.data(), src[0], n, s[0]);
            EXPECT_EQ(kt::FirstDifferenceAt(dst, second), -1);
        },
        kt::Exact());
    kt::CompareBodies<T>(
        multiplyToTwo, nullptr, 2,
        [&](auto* body, T* dst, T* const* src, int32_t n, const T*) {
            std::vector<T> second(n > 0 ? n : 0);
            body(dst, second.data(), src[0], src[1], n);
            EXPECT_EQ(kt::FirstDifferenceAt(dst, second), -1);
        },
        kt::Exact());
    kt::CompareBodies<T>(
        accumulateProduct, nullptr, 2,
        [&](auto* body, T* dst, T* const* src, int32_t n, const T*) {
            std::vector<T> second(dst, dst + (n > 0 ? n : 0));
            body(dst, second.data(), src[0], src[1], n);
            EXPECT_EQ(kt::FirstDifferenceAt(dst, second), -1);
        },
        kt::Exact());
    // One adapter serves both scaled kernels because they take the same arguments; the generic
    // body parameter lets it accept whichever body is being run.
    auto scaled = [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
        body(dst, src[0], src[1], n, s[0]);
    };
    kt::CompareBodies<T>(multiplyScaled, nullptr, 2, scaled, kt::Exact());
    // The two results are checked against values recomputed from the inputs, not against each
    // other. In both, a * scale is rounded to T first; the generic body then rounds the product
    // and the sum separately, while a wide body fuses them into one rounding.
    kt::CompareBodies<T>(addMultiplyScaled, nullptr, 2, scaled,
                         [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                             const T scaledA = in.sources[0][i] * in.scalars[0];
                             return kt::Identical(ref, (T)(scaledA * in.sources[1][i] + in.dst[i])) &&
                                    kt::Identical(out, (T)std::fma(scaledA, in.sources[1][i], in.dst[i]));
                         });
    // These kernels need their own comparison because the length of the control array follows from
    // both count and shift.
    PrCompareControl<T>(byControl, false);
    PrCompareControl<T>(addByControl, true);
}

TEST(Products, AllBodiesAgreeWithTheGenericBody) {
    PrCompareAll<float>(ScaleToTwoF, AccumulateScaledToTwoF, MultiplyToTwoF, AccumulateProductToTwoF,
                        MultiplyScaledF, AddMultiplyScaledF, MultiplyByControlF, AddMultiplyByControlF);
    PrCompareAll<double>(ScaleToTwoD, AccumulateScaledToTwoD, MultiplyToTwoD, AccumulateProductToTwoD,
                         MultiplyScaledD, AddMultiplyScaledD, MultiplyByControlD, AddMultiplyByControlD);
}

TEST(Products, OutputsMayBeTheirInputs) {
    std::mt19937 rng(21);
    // 203 is 25 * 8 + 3, so a body working in blocks of eight floats has both full blocks and a
    // tail to handle.
    const int32_t n = 203;
    std::vector<float> a(n), b(n), acc(n);
    for (int32_t i = 0; i < n; ++i) {
        a[i] = kt::AwkwardValue<float>(rng, 5);
        b[i] = kt::AwkwardValue<float>(rng, 5);
        acc[i] = kt::AwkwardValue<float>(rng, 5);
    }
    for (auto& body : kt::AllBodies(AccumulateProductToTwoF)) {
        std::vector<float> first = acc, second = acc, refFirst = acc, refSecond = acc;
        body.body(refFirst.data(), refSecond.data(), a.data(), b.data(), n);
        // The first output is the first factor.
        second = acc;
        std::vector<float> xFirst = a;
        // A body must finish with a[i] before storing the first output over it, since the second
        // output needs the same product. With a = 2, b = 3 and acc = 1 the outputs are 2 + 6 = 8
        // and 1 + 6 = 7; rereading the overwritten factor would make the second 1 + 8 * 3 = 25.
        body.body(xFirst.data(), second.data(), xFirst.data(), b.data(), n);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_TRUE(kt::Identical(xFirst[i], a[i] + a[i] * b[i])) << body.label << " " << i;
            EXPECT_TRUE(kt::Identical(second[i], refSecond[i])) << body.label << " " << i;
        }
    }
    for (auto& body : kt::AllBodies(MultiplyScaledF)) {
        std::vector<float> ref(n), inPlace = b;
        body.body(ref.data(), a.data(), b.data(), n, 0.75f);
        // Here the output replaces the second factor, and the result must equal that of the run
        // into a separate array.
        body.body(inPlace.data(), a.data(), inPlace.data(), n, 0.75f);
        EXPECT_EQ(kt::FirstDifferenceAt(inPlace.data(), ref), -1) << body.label;
    }
    const float control[2] = {3, -2};
    for (auto& body : kt::AllBodies(MultiplyByControlF)) {
        std::vector<float> ref(n), inPlace = a;
        // Shift 7 gives blocks of 128, so 203 elements need (202 >> 7) + 1 = 2 control values:
        // elements 0 to 127 are multiplied by 3 and the rest by -2.
        body.body(ref.data(), a.data(), control, n, 7);
        body.body(inPlace.data(), inPlace.data(), control, n, 7);
        EXPECT_EQ(kt::FirstDifferenceAt(inPlace.data(), ref), -1) << body.label;
    }
}

} // namespace
