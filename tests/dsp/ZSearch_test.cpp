/*
 * Tests kernels that scan an array for a value reaching a threshold, answering whether there is
 * one or giving the first or last index, by signed value or by magnitude. A table fixes the
 * results for NaN, infinities and signed zeros, and the same rows serve float and double. Guard
 * pages then show that scans stop at the match, and generated data compares the bodies with each
 * other. Since no tolerance applies, a single differing index is a failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/ZSearch.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// ZAnyFKernel and ZAnyDKernel are function types, so these lines declare functions, not variables.
// Their addresses are passed on below as one more body to test.
ZAnyFKernel AnyMagnitudeAtLeastF;
ZAnyDKernel AnyMagnitudeAtLeastD;
} // namespace kernels::avx512_emulated

namespace {

constexpr float kSearchNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSearchInf = std::numeric_limits<float>::infinity();

// One case: values, threshold, and what the six float kernels give.
struct SearchCase {
    const char* name;
    std::vector<float> values;
    float x;
    bool any, anyMagnitude;
    int32_t first, firstMagnitude, last, lastMagnitude;
};

const std::vector<SearchCase>& SearchCases() {
    // The signed results fit "not less than x", which a NaN on either side satisfies; the
    // magnitude results fit "|v| >= x", which a NaN never does. For {0, NaN, 5, 0} and 4, the
    // first signed match is thus index 1 and the first by magnitude index 2.
    static const std::vector<SearchCase> cases = {
        {"equal matches both", {1, 2, 3, 2}, 2, true, true, 1, 1, 3, 3},
        {"negative only by magnitude", {-3, 1}, 2, false, true, -1, 0, -1, 0},
        {"NaN element stops the plain scan", {0, kSearchNaN, 5, 0}, 4, true, true, 1, 2, 2, 2},
        {"NaN element never matches by magnitude", {kSearchNaN, kSearchNaN}, 0, true, false, 0, -1, 1, -1},
        {"NaN threshold", {1, 2, 3}, kSearchNaN, true, false, 0, -1, 2, -1},
        {"minus infinity", {-5, 7}, -kSearchInf, true, true, 0, 0, 1, 1},
        {"zero threshold takes every number", {-0.0f, 0}, 0, true, true, 0, 0, 1, 1},
        {"negative threshold", {-1, kSearchNaN}, -2, true, true, 0, 0, 1, 0},
        {"none", {1, -1, 0.5f}, 3, false, false, -1, -1, -1, -1},
    };
    return cases;
}

TEST(Search, CasesOnEveryBody) {
    for (const SearchCase& c : SearchCases()) {
        const int32_t n = (int32_t)c.values.size();
        // Each float converts to double exactly, so the expected results hold for both types.
        std::vector<double> d(c.values.begin(), c.values.end());
        const double x = c.x;
        for (auto& b : kt::AllBodies(AnyAtLeastF))
            EXPECT_EQ(b.body(c.values.data(), n, c.x), c.any) << c.name << " " << b.label;
        for (auto& b : kt::AllBodies(AnyAtLeastD))
            EXPECT_EQ(b.body(d.data(), n, x), c.any) << c.name << " " << b.label;
        for (auto& b : kt::AllBodies(AnyMagnitudeAtLeastF, &kernels::avx512_emulated::AnyMagnitudeAtLeastF))
            EXPECT_EQ(b.body(c.values.data(), n, c.x), c.anyMagnitude) << c.name << " " << b.label;
        for (auto& b : kt::AllBodies(AnyMagnitudeAtLeastD, &kernels::avx512_emulated::AnyMagnitudeAtLeastD))
            EXPECT_EQ(b.body(d.data(), n, x), c.anyMagnitude) << c.name << " " << b.label;
        // Pairs each kernel with its column of the case, so one loop can check all four.
        const std::pair<const ZKernel<ZFindFKernel>*, int32_t> findF[] = {
            {&FindFirstAtLeastF, c.first},
            {&FindFirstMagnitudeAtLeastF, c.firstMagnitude},
            {&FindLastAtLeastF, c.last},
            {&FindLastMagnitudeAtLeastF, c.lastMagnitude}};
        for (auto [kernel, expected] : findF) {
            for (auto& b : kt::AllBodies(*kernel))
                EXPECT_EQ(b.body(c.values.data(), n, c.x), expected)
                    << c.name << " " << kernel->Name() << " " << b.label;
        }
        const std::pair<const ZKernel<ZFindDKernel>*, int32_t> findD[] = {
            {&FindFirstAtLeastD, c.first},
            {&FindFirstMagnitudeAtLeastD, c.firstMagnitude},
            {&FindLastAtLeastD, c.last},
            {&FindLastMagnitudeAtLeastD, c.lastMagnitude}};
        for (auto [kernel, expected] : findD) {
            for (auto& b : kt::AllBodies(*kernel))
                EXPECT_EQ(b.body(d.data(), n, x), expected)
                    << c.name << " " << kernel->Name() << " " << b.label;
        }
    }
}

TEST(Search, ScansReadNothingPastTheMatch) {
    // The match sits next to a guard page and the count reaches into it: a
    // read past the match faults. Empty counts read nothing at all.
    kt::GuardedRegion region(4096);
    const int32_t room = 8;
    float* front = region.Place<float>(room, false);
    float* back = region.Place<float>(room, true);
    for (int32_t i = 0; i < room; ++i)
        front[i] = back[i] = 0;
    // The match is the last readable element of back; the zeros before it reach neither threshold
    // used below.
    back[room - 1] = 5;
    front[0] = -5;
    // The count claims 108 elements where 8 are readable, so the scan has to return 7 without
    // loading a block that crosses the end.
    for (auto& b : kt::AllBodies(FindFirstAtLeastF))
        EXPECT_EQ(b.body(back, room + 100, 5.0f), room - 1) << b.label;
    for (auto& b : kt::AllBodies(AnyMagnitudeAtLeastF, &kernels::avx512_emulated::AnyMagnitudeAtLeastF))
        EXPECT_TRUE(b.body(back, room + 100, 4.0f)) << b.label;
    for (auto& b : kt::AllBodies(FindFirstMagnitudeAtLeastF))
        EXPECT_EQ(b.body(back, room + 100, 5.0f), room - 1) << b.label;
    // FindLast starts at count - 1: let the array start 100 elements before
    // the first readable one.
    for (auto& b : kt::AllBodies(FindLastMagnitudeAtLeastF))
        EXPECT_EQ(b.body(front - 100, 100 + room, 5.0f), 100) << b.label;
    // The signed scan would not accept -5 for a threshold of 5. With a count of 101, index 100 is
    // also the first element examined.
    front[0] = 5;
    for (auto& b : kt::AllBodies(FindLastAtLeastF))
        EXPECT_EQ(b.body(front - 100, 101, 5.0f), 100) << b.label; // the last element
    float* empty = region.Place<float>(0, true);
    // These calls go through the kernel objects, not through a chosen body. The pointer has no
    // readable element behind it, so the count must be tested before any load.
    for (int32_t count : {0, -1}) {
        EXPECT_FALSE(AnyAtLeastF(empty, count, 0.0f));
        EXPECT_FALSE(AnyMagnitudeAtLeastF(empty, count, 0.0f));
        EXPECT_EQ(FindFirstAtLeastF(empty, count, 0.0f), -1);
        EXPECT_EQ(FindLastMagnitudeAtLeastF(empty, count, 0.0f), -1);
    }
}

template <class T, class F> void CompareSearch(const ZKernel<F>& kernel, F* emulated = nullptr) {
    // Thresholds of the inputs' own values, so that matches are spread out.
    auto call = [](F* body, T* const* src, int32_t n, const T* s) {
        // Turns a scalar into an index: 0.25 with 100 elements gives 250 % 100 = 50. An empty
        // array has no element to pick, so the scalar itself serves.
        const T x = n > 0 ? src[0][(uint32_t)(s[0] * 1000) % (uint32_t)n] : s[0];
        // A NaN threshold would match at once in the signed scans and never by magnitude, so
        // another scalar replaces it. The cast turns bool answers into 0 or 1, letting both kinds
        // of kernel share one comparison.
        return (int32_t)body(src[0], n, std::isnan(x) ? s[1] : x);
    };
    kt::CompareResults<T>(kernel, emulated, 1, call,
                          [](int32_t a, int32_t b, const auto&) { return a == b; });
}

TEST(Search, AllBodiesAgreeWithTheGenericBody) {
    // Without a second argument, no emulated body joins the comparison.
    CompareSearch<float>(AnyAtLeastF);
    CompareSearch<double>(AnyAtLeastD);
    CompareSearch<float>(AnyMagnitudeAtLeastF, &kernels::avx512_emulated::AnyMagnitudeAtLeastF);
    CompareSearch<double>(AnyMagnitudeAtLeastD, &kernels::avx512_emulated::AnyMagnitudeAtLeastD);
    CompareSearch<float>(FindFirstAtLeastF);
    CompareSearch<double>(FindFirstAtLeastD);
    CompareSearch<float>(FindFirstMagnitudeAtLeastF);
    CompareSearch<double>(FindFirstMagnitudeAtLeastD);
    CompareSearch<float>(FindLastAtLeastF);
    CompareSearch<double>(FindLastAtLeastD);
    CompareSearch<float>(FindLastMagnitudeAtLeastF);
    CompareSearch<double>(FindLastMagnitudeAtLeastD);
}

} // namespace
