/*
 * Tests kernels that carry a value from one block to the next: running sums, first and second
 * differences, and linear upsampling. Literal examples pin the outputs and the state handed back,
 * and guard pages bound the reads of the running sum. CompareHistory passes each kernel to
 * kt::CompareBodies through a small adapter that fits its signature to a common one and, for the
 * sums and differences, can store the final state among the outputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/ZHistory.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

TEST(History, ExamplesOnEveryBody) {
    for (auto& b : kt::AllBodies(RunningSumF)) {
        const float src[4] = {100, 1, 2, 3};
        float dst[3];
        // The start value goes out first and src[0] is skipped: 10, 10 + 1, 11 + 2. The return
        // value adds src[3] and makes 16.
        EXPECT_EQ(b.body(dst, src, 3, 10.0f), 16) << b.label;
        EXPECT_EQ(std::vector<float>(dst, dst + 3), (std::vector<float>{10, 11, 13})) << b.label;
    }
    for (auto& b : kt::AllBodies(FirstDifferenceD)) {
        double values[3] = {4, 9, 16};
        EXPECT_EQ(b.body(values, values, 3, 1.0), 16) << b.label; // in place
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{3, 5, 7})) << b.label;
        EXPECT_EQ(b.body(values, values, 0, 1.5), 1.5) << b.label;
    }
    for (auto& b : kt::AllBodies(SecondDifferenceF)) {
        const float src[4] = {1, 4, 9, 16}, next[1] = {25};
        float dst[4], p = 0, q = 0;
        // p carries the last input and q the last first difference. The inputs differ by 1, 3, 5,
        // 7, so q ends at 7, and the next call gives (25 - 16) - 7 = 2.
        b.body(dst, src, 4, &p, &q);
        EXPECT_EQ(std::vector<float>(dst, dst + 4), (std::vector<float>{1, 2, 2, 2})) << b.label;
        EXPECT_EQ(p, 16);
        EXPECT_EQ(q, 7);
        b.body(dst, next, 1, &p, &q);
        EXPECT_EQ(dst[0], 2) << b.label;
        b.body(dst, next, 0, &p, &q); // stored back unchanged
        EXPECT_EQ(p, 25);
        EXPECT_EQ(q, 9);
    }
    for (auto& b : kt::AllBodies(UpsampleLinearF)) {
        const float src[2] = {4, 8};
        float dst[8], state = 0;
        // The state is the input before src[0], here 0, so the first group climbs from 0 to 4 in
        // quarters and ends on the input itself.
        b.body(dst, src, 2, 4, &state);
        EXPECT_EQ(std::vector<float>(dst, dst + 8), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8})) << b.label;
        EXPECT_EQ(state, 8);
        state = -1;
        b.body(dst, src, 0, 4, &state);
        EXPECT_EQ(state, -1) << b.label;
        // A factor below 1 writes nothing but keeps the last input.
        kt::GuardedRegion region(64);
        b.body(region.Place<float>(0, true), src, 2, 0, &state);
        EXPECT_EQ(state, 8) << b.label;
    }
    for (auto& b : kt::AllBodies(UpsampleLinearD)) {
        const double src[3] = {1, 2, 3};
        double dst[3], state = 42;
        // A factor of 1 copies the input and leaves the state alone, unlike the factors 4 and 0
        // above.
        b.body(dst, src, 3, 1, &state);
        EXPECT_EQ(std::vector<double>(dst, dst + 3), (std::vector<double>{1, 2, 3})) << b.label;
        EXPECT_EQ(state, 42) << b.label;
    }
}

TEST(History, RunningSumReadsOneElementPastTheCountAndNoMore) {
    // src[count] sits against the back guard; src[0] in front of the front one.
    kt::GuardedRegion back(256), front(256);
    for (auto& b : kt::AllBodies(RunningSumD)) {
        double* src = back.Place<double>(5, true);
        for (int i = 0; i < 5; ++i)
            src[i] = i;
        double dst[4];
        EXPECT_EQ(b.body(dst, src, 4, 0.0), 10) << b.label;
        // src[0] unreadable: it is never read.
        double* early = front.Place<double>(4, false) - 1;
        for (int i = 1; i <= 4; ++i)
            early[i] = 1;
        EXPECT_EQ(b.body(dst, early, 3, 0.5), 3.5) << b.label;
    }
}

TEST(History, LargeUpsamplingFactorsFormTheirWeightsWithoutTheStack) {
    // Factors beyond the stack tables give what the tables would give: the
    // last output of each group is the input, the others step towards it.
    for (int32_t factor : {kUpsampleTableFactor, kUpsampleTableFactor + 1, 100000}) {
        const float src[2] = {1, 3};
        std::vector<float> dst(2 * (size_t)factor);
        for (auto& b : kt::AllBodies(UpsampleLinearF)) {
            float state = -1;
            b.body(dst.data(), src, 2, factor, &state);
            EXPECT_EQ(dst[(size_t)factor - 1], 1) << b.label << " " << factor;
            EXPECT_EQ(dst.back(), 3) << b.label << " " << factor;
            // Halfway through the second group: for 100000 the index is 149999, both weights are
            // 0.5, and 0.5 * 1 + 0.5 * 3 = 2. An odd factor lands 1 / factor below 2.
            EXPECT_NEAR(dst[(size_t)factor + (size_t)factor / 2 - 1], 2, 1e-3) << b.label << " " << factor;
            EXPECT_EQ(state, 3);
        }
    }
}

// Output j of a group lies between the previous input p and the new input v. With factor 4, j = 0,
// p = 0 and v = 4, w is 0.75 and the result 1. w * p is rounded on its own and only the product
// with v is fused; the exact comparison in CompareHistory depends on that order.
template <class T> double UpsampleFused(double p, double v, int32_t j, int32_t factor) {
    const double r = 1.0 / factor, w = (double)(factor - 1 - j) * r;
    return std::fma(v, 1.0 - w, w * p);
}

template <class T>
void CompareHistory(const ZKernel<T(T*, const T*, int32_t, T)>& runningSum,
                    const ZKernel<T(T*, const T*, int32_t, T)>& firstDifference,
                    const ZKernel<void(T*, const T*, int32_t, T*, T*)>& secondDifference,
                    const ZKernel<void(T*, const T*, int32_t, int32_t, T*)>& upsample) {
    // The running sum reads src[1] .. src[n]: pass the guarded array less one
    // element, so that its last read is the array's last element.
    kt::CompareBodies<T>(
        runningSum, nullptr, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
            if (n <= 0) {
                body(dst, src[0], n, s[0]);
                return;
            }
            // Running n - 1 elements leaves the last slot of dst free for the returned sum, which
            // is then compared like an output.
            const T result = body(dst, src[0] - 1, n - 1, s[0]);
            dst[n - 1] = result;
        },
        kt::Exact());
    kt::CompareBodies<T>(
        firstDifference, nullptr, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
            const T result = body(dst, src[0], n > 0 ? n - 1 : n, s[0]);
            if (n > 0) dst[n - 1] = result;
        },
        kt::Exact());
    kt::CompareBodies<T>(
        secondDifference, nullptr, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
            T p = s[0], q = s[1];
            body(dst, src[0], n, &p, &q);
            // The end states take the place of the first two outputs to be compared. The in-place
            // run below leaves those outputs as computed.
            if (n > 1) {
                dst[0] = p;
                dst[1] = q;
            }
        },
        kt::Exact());
    // In place.
    kt::CompareBodies<T>(
        secondDifference, nullptr, 0,
        [](auto* body, T* dst, T* const*, int32_t n, const T* s) {
            T p = s[0], q = s[1];
            body(dst, dst, n, &p, &q);
        },
        kt::Exact());
    for (int32_t factor : {-1, 0, 1, 2, 3, 4, 5, 8, 17}) {
        // Inputs for count / factor groups; the wide body fuses the second product.
        kt::CompareBodies<T>(
            upsample, nullptr, 1,
            [factor](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
                T state = s[0];
                // Only whole groups are made: 17 outputs at factor 5 take 3 inputs, fill 15 and
                // leave 2 untouched.
                const int32_t inputs = factor > 0 ? n / factor : n;
                body(dst, src[0], inputs, factor, &state);
            },
            [factor](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                if (factor <= 1) return kt::Identical(ref, out);
                const size_t k = i / (size_t)factor;
                // The first group starts from the carried state, later ones from the input before.
                // With factor 4, i = 6 is output 2 of group 1, between inputs 0 and 1.
                const double p = k == 0 ? (double)in.scalars[0] : (double)in.sources[0][k - 1];
                const double v = in.sources[0][k];
                if (k >= (size_t)in.count / (size_t)factor) return kt::Identical(ref, out); // untouched
                // Beyond factor 1 the output is held to the fused formula rather than to ref,
                // which may round differently.
                return kt::Identical(out, (T)UpsampleFused<T>(p, v, (int32_t)(i % (size_t)factor), factor));
            });
    }
}

TEST(History, AllBodiesAgreeWithTheGenericBody) {
    CompareHistory<float>(RunningSumF, FirstDifferenceF, SecondDifferenceF, UpsampleLinearF);
    CompareHistory<double>(RunningSumD, FirstDifferenceD, SecondDifferenceD, UpsampleLinearD);
}

} // namespace
