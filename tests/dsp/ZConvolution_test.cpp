/*
 * Checks a filter kernel that adds to each output y[j] the sum of taps[k] * x[j - k], so the input
 * needs m - 1 earlier samples in front of it. MakeConvolution builds seeded random data and
 * RunGuarded copies it between guard pages, runs one body and returns its output. The tests
 * compare that with a long double sum, with an exact one-tap case and, for a stream cut into
 * blocks, with a single call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/ZConvolution.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// A function type, so this declares a function whose address the tests pass on.
ZConvolveAddFKernel ConvolveAddF;
}

namespace {

struct ConvolutionCase {
    std::vector<float> history; // x[-(m - 1)] .. x[n - 1]
    std::vector<float> taps;
    std::vector<float> y;
};

// Needs m of at least 1, as the history size would otherwise go below zero for an empty input. The
// outputs start random, so a body that overwrites instead of adding is caught.
ConvolutionCase MakeConvolution(int32_t n, int32_t m, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    ConvolutionCase c;
    c.history.resize((size_t)(std::max(n, 0) + m - 1));
    for (float& v : c.history)
        v = value(rng);
    c.taps.resize((size_t)m);
    for (float& v : c.taps)
        v = value(rng);
    c.y.resize((size_t)std::max(n, 0));
    for (float& v : c.y)
        v = value(rng);
    return c;
}

// Runs a body with the input (history first) and y against the back guard
// pages, or against the front ones, and the taps against the other side.
std::vector<float> RunGuarded(ZConvolveAddFKernel* body, const ConvolutionCase& c, int32_t n, int32_t m,
                              bool againstEnd = true) {
    kt::GuardedRegion xs(sizeof(float) * (c.history.size() + 1)), ys(sizeof(float) * (c.y.size() + 1)),
        hs(sizeof(float) * (c.taps.size() + 1));
    float* history = xs.Place<float>((int32_t)c.history.size(), againstEnd);
    std::memcpy(history, c.history.data(), sizeof(float) * c.history.size());
    float* y = ys.Place<float>((int32_t)c.y.size(), againstEnd);
    std::memcpy(y, c.y.data(), sizeof(float) * c.y.size());
    float* h = hs.Place<float>(m, !againstEnd);
    std::memcpy(h, c.taps.data(), sizeof(float) * c.taps.size());
    // The input pointer skips the history: with m = 4 it points at history[3], which is x[0].
    body(history + (m - 1), y, n, h, m);
    // The result is copied out here because y points into a region local to this function.
    return std::vector<float>(y, y + c.y.size());
}

// Every output against the full sum in long double, within the rounding of
// m + 1 additions of terms of that size.
TEST(Convolution, EveryBodyAppliesEveryTapToEveryOutput) {
    for (auto& b : kt::AllBodies(ConvolveAddF, &kernels::avx512_emulated::ConvolveAddF)) {
        for (int32_t m : {1, 4, 15, 16, 17, 31, 64}) {
            // Each count up to 40, then 47, 54, 61 and 68.
            for (int32_t n = 1; n <= 72; n += (n < 40 ? 1 : 7)) {
                const ConvolutionCase c = MakeConvolution(n, m, (uint32_t)(n * 131 + m));
                const std::vector<float> out = RunGuarded(b.body, c, n, m, n % 2 == 0);
                for (int32_t j = 0; j < n; ++j) {
                    long double sum = c.y[(size_t)j], magnitude = std::fabs(c.y[(size_t)j]);
                    for (int32_t k = 0; k < m; ++k) {
                        // x[j - k] lies m - 1 places further on in history: for m = 4, output 0
                        // and tap 3 read history[0], the oldest sample.
                        const long double term =
                            (long double)c.taps[(size_t)k] * c.history[(size_t)(j + m - 1 - k)];
                        sum += term;
                        magnitude += std::fabs(term);
                    }
                    // Scaled by the sum of absolute terms, not by the result, which cancellation
                    // can bring close to zero.
                    const long double tolerance = (m + 2) * (long double)FLT_EPSILON * magnitude;
                    ASSERT_LE(std::fabs(out[(size_t)j] - sum), tolerance)
                        << b.label << " m " << m << " n " << n << " output " << j;
                }
            }
        }
    }
}

TEST(Convolution, SingleTapAddsTheInputAndEmptyCallsChangeNothing) {
    for (auto& b : kt::AllBodies(ConvolveAddF, &kernels::avx512_emulated::ConvolveAddF)) {
        for (int32_t n : {3, 31, 100}) {
            ConvolutionCase c = MakeConvolution(n, 16, 7);
            std::fill(c.taps.begin(), c.taps.end(), 0.0f);
            // With the other taps zero, one rounded addition remains, so the comparison can be
            // exact.
            c.taps[0] = 1;
            const std::vector<float> out = RunGuarded(b.body, c, n, 16);
            for (int32_t j = 0; j < n; ++j)
                EXPECT_EQ(out[(size_t)j], c.y[(size_t)j] + c.history[(size_t)(j + 15)])
                    << b.label << " " << j;
        }
        const ConvolutionCase c = MakeConvolution(8, 4, 9);
        for (auto [n, m] : {std::pair{0, 4}, {-1, 4}, {8, 0}, {8, -3}}) {
            std::vector<float> y = c.y;
            b.body(c.history.data() + 3, y.data(), n, c.taps.data(), m);
            EXPECT_EQ(y, c.y) << b.label << " n " << n << " m " << m;
        }
    }
}

// Consecutive blocks filtered with the history in front give what one call
// over the whole stream gives, up to the grouping of each block's stages.
TEST(Convolution, BlocksOfAStreamMatchOneCall) {
    // Four blocks of 24. Each later block finds its 16 history samples in the input of the block
    // before, which stays intact because outputs go to another buffer.
    const int32_t m = 17, total = 96;
    const ConvolutionCase c = MakeConvolution(total, m, 21);
    std::vector<float> whole = c.y, pieces = c.y;
    ConvolveAddF(c.history.data() + m - 1, whole.data(), total, c.taps.data(), m);
    for (int32_t start = 0; start < total; start += 24)
        ConvolveAddF(c.history.data() + m - 1 + start, pieces.data() + start, 24, c.taps.data(), m);
    for (int32_t j = 0; j < total; ++j)
        EXPECT_NEAR(whole[(size_t)j], pieces[(size_t)j], 1e-5f) << j;
}

} // namespace
