/*
 * Checks kernels that fill an array by adding a step to a running double and return the value that
 * would come next. Each addition rounds, so the results depend on the order of the additions, and
 * the wide bodies must reproduce the generic body's elements and return value. The cases therefore
 * concentrate on places where rounding changes, such as powers of two, zero crossings and halfway
 * steps. Other tests put the array's end at a guard page, or use outputs of 8 MB and more, to
 * exercise tails and streamed stores.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZRamps.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

TEST(Ramps, FillByRepeatedAdditionAndReturnTheNextValue) {
    float f[4];
    // The return value is start after four additions, 1.0 + 4 * 0.5 = 3.0, which is one step
    // beyond the last stored element, 2.5.
    EXPECT_EQ(RampF(f, 4, 1.0, 0.5), 3.0);
    EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{1.0f, 1.5f, 2.0f, 2.5f}));

    // Repeated addition, not start + i * step: eight additions of 0.1 fall short of 8 * 0.1.
    double d[9];
    const double next = RampD(d, 9, 0.0, 0.1);
    double a = 0.0;
    // The loop replays the additions one at a time. After nine elements a has taken nine steps, so
    // it must equal the returned value as well.
    for (double v : d) {
        EXPECT_EQ(v, a);
        a += 0.1;
    }
    EXPECT_EQ(next, a);
    EXPECT_NE(d[8], 8 * 0.1);

    // Each float is the running double rounded.
    float g[2];
    // This variant takes the count last. Two additions starting from 1/3 round to exactly 1.0 in
    // double, which is the value returned and not stored.
    EXPECT_EQ(RampCountLastF(g, 1.0 / 3.0, 1.0 / 3.0, 2), 1.0);
    EXPECT_EQ(g[0], (float)(1.0 / 3.0));
    EXPECT_EQ(g[1], (float)(1.0 / 3.0 + 1.0 / 3.0));
}

TEST(Ramps, CountOfZeroOrBelowWritesNothingAndReturnsStart) {
    // The sevens are markers: a body that stored anything at the front would replace them with
    // 2.5.
    float f[2] = {7, 7};
    double d[2] = {7, 7};
    for (int32_t count : {0, -1, -1000}) {
        EXPECT_EQ(RampF(f, count, 2.5, 1.0), 2.5);
        EXPECT_EQ(RampD(d, count, 2.5, 1.0), 2.5);
        EXPECT_EQ(RampCountLastF(f, 2.5, 1.0, count), 2.5);
    }
    EXPECT_EQ(f[0], 7);
    EXPECT_EQ(d[0], 7);
}

TEST(Ramps, StepOfZeroFillsWithStart) {
    std::vector<float> f(37);
    // The return value stays the double 0.1, while the elements hold 0.1 rounded to float; the two
    // are not equal.
    EXPECT_EQ(RampF(f.data(), 37, 0.1, 0.0), 0.1);
    for (float v : f)
        EXPECT_EQ(v, (float)0.1);
    std::vector<double> d(37);
    // Adding +0.0 to -0.0 gives +0.0, so only the first element keeps the sign. EXPECT_EQ treats
    // both zeros as equal, which is why signbit is used below.
    EXPECT_EQ(RampD(d.data(), 37, -0.0, 0.0), 0.0);
    EXPECT_TRUE(std::signbit(d[0])); // the first element is start itself
    EXPECT_FALSE(std::signbit(d[1]));
}

TEST(Ramps, ContinuedRampEqualsOneLongerRamp) {
    for (int32_t first : {5, 3, 17, 100}) {
        std::vector<float> whole(first + 40), parts(first + 40);
        const double end = RampF(whole.data(), first + 40, 0.3, 0.01);
        const double mid = RampF(parts.data(), first, 0.3, 0.01);
        // The second part must continue from the returned double. Continuing from the last stored
        // float would bring in its rounding error, and the two halves would drift away from the
        // single ramp.
        EXPECT_EQ(RampF(parts.data() + first, 40, mid, 0.01), end);
        EXPECT_EQ(parts, whole);
    }
}

// (start, step) pairs that make a vector body leave its fast path: binade
// changes, zero crossings, ties, huge and tiny steps, specials.
std::vector<std::pair<double, double>> RampCases() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In {1.0, 1.1102230246251565e-16} the step is half the spacing of doubles at 1, so every
    // addition is a tie that rounds back to 1 and the ramp stands still. A step of 2.2e-16 rounds
    // up to one full spacing. From 16777216 floats can no longer hold every integer, so there the
    // rounding on storing matters too.
    std::vector<std::pair<double, double>> cases = {
        {0.0, 1.0},        {0.0, 0.1},           {0.3, 0.01},       {1.0, 1.0 / 4096},
        {-1.0, 0.013},     {0.5, -0.0625},       {-0.0, 0.0},       {-0.0, -0.0},
        {0.0, -0.0},       {1e300, 1e300},       {-1e300, 1e299},   {1.0, 1.1102230246251565e-16},
        {1.0, 2.2e-16},    {4.9e-324, 4.9e-324}, {1e-310, -3e-311}, {inf, 1.0},
        {1.0, inf},        {inf, -inf},          {nan, 1.0},        {1.0, nan},
        {16777216.0, 1.0}, {0.1, 1e-17},         {1e16, 1.0},       {-5.0, 0.75},
    };
    // The fixed seed makes each call return the same list, so a failing case can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 40; ++i)
        cases.push_back({kt::AwkwardValue<double>(rng), kt::AwkwardValue<double>(rng)});
    // Steps of every size relative to start, some exactly halfway between two
    // representable increments, starts just inside the edges of binades.
    for (int i = 0; i < 60; ++i) {
        const double start = kt::AwkwardValue<double>(rng, 0);
        // The distance from |start| to the next larger double, which is the unit for the halfway
        // steps below.
        const double ulp = std::nextafter(std::fabs(start), INFINITY) - std::fabs(start);
        // The shift runs from -8 to 55, so the step ranges from 256 times the size of start down
        // to 2^-55 of it. For normal doubles that smallest step is under half a spacing and leaves
        // start unchanged.
        const int shift = (int)(rng() % 64) - 8;
        double step = std::ldexp(start, -shift) * (rng() % 2 ? 1 : -1);
        // Every third step is an odd number of half spacings, from 0.5 to 7.5. A step of 2.5
        // spacings lands midway between two doubles, where the tie rule decides and the chosen
        // neighbour depends on the current value.
        if (i % 3 == 0) step = ((double)(rng() % 8) + 0.5) * ulp * (rng() % 2 ? 1 : -1);
        cases.push_back({start, step});
        const double edge = std::ldexp(1.0, (int)(rng() % 200) - 100);
        // The start lies one double below or above a power of two between 2^-100 and 2^99. The
        // sign alternates with i and the side changes every two rounds, so the four combinations
        // all occur.
        cases.push_back({(i % 2 ? 1 : -1) * std::nextafter(edge, i % 4 < 2 ? 0.0 : INFINITY), step});
    }
    return cases;
}

// T is the element type and must be named by the caller, because F is the only parameter that can
// be deduced. Each wide body is run against the generic one over the ramp cases, counts and both
// placements.
template <class T, class F> void CompareRampBodies(const ZKernel<F>& kernel) {
    kt::GuardedRegion region(sizeof(T) * kt::kMaxCount);
    for (const kt::NamedBody<F>& wide : kt::WideBodies(kernel)) {
        for (auto [start, step] : RampCases()) {
            for (int32_t count : kt::ComparisonCounts()) {
                for (bool againstEnd : {true, false}) {
                    // Both bodies write to the same guarded memory in turn, so the values are
                    // copied into out before the next run overwrites them. The body receives the
                    // raw count, while n is clamped for placing and copying.
                    auto run = [&](F* body, std::vector<T>& out) {
                        const int32_t n = count > 0 ? count : 0;
                        T* values = region.Place<T>(n, againstEnd);
                        double next;
                        // The choice must be made at compile time, since the two signatures order
                        // their arguments differently and the wrong call would not compile. The
                        // cast keeps the branch written for float output.
                        if constexpr (std::is_same_v<F, ZRampCountLastFKernel>) {
                            next = body((float*)values, start, step, count);
                        } else {
                            next = body(values, count, start, step);
                        }
                        out.assign(values, values + n);
                        return next;
                    };
                    std::vector<T> ref, out;
                    const double refNext = run(kernel.Bodies().generic, ref);
                    const double outNext = run(wide.body, out);
                    // The cases include NaN, which == finds unequal even to itself, so the
                    // comparison goes through kt::Identical.
                    ASSERT_TRUE(kt::Identical(refNext, outNext))
                        << kernel.Name() << " " << wide.label << " start " << start << " step " << step
                        << " count " << count << ": next " << refNext << " vs " << outNext;
                    for (size_t i = 0; i < ref.size(); ++i) {
                        ASSERT_TRUE(kt::Identical(ref[i], out[i]))
                            << kernel.Name() << " " << wide.label << " start " << start << " step " << step
                            << " count " << count << " element " << i << ": " << ref[i] << " vs " << out[i];
                    }
                }
            }
        }
    }
}

TEST(Ramps, AllBodiesGiveIdenticalResults) {
    CompareRampBodies<float>(RampF);
    CompareRampBodies<double>(RampD);
    CompareRampBodies<float>(RampCountLastF);
}

TEST(Ramps, BinadeEdgesAtEveryPositionOfABlock) {
    // The ramp reaches 2 (or 1, going down) after j steps of about 3 units of
    // the last place; beyond it the spacing changes and so does the increment.
    const double u = 0x1p-52;
    std::vector<float> ref(64), out(64);
    std::vector<double> refD(64), outD(64);
    // Moving j from 0 to 48 slides the edge through the 64 elements one at a time, so it falls at
    // each position within a vector block.
    for (int j = 0; j <= 48; ++j) {
        // Below 2 both steps round to 3u, so the ramp lands exactly on 2 after j additions. From
        // there the spacing is 2u, and 3.125u rounds to 4u while 2.875u rounds to 2u. A body that
        // kept using the old increment would go wrong at the next element.
        for (double step : {3 * u + u / 8, 3 * u - u / 8}) {
            for (auto [start, signedStep] :
                 {std::pair{2 - j * 3 * u, step}, std::pair{-(2 - j * 3 * u), -step},
                  std::pair{1 + j * 3 * u, -step}}) {
                const double refNext = kernels::generic::RampF(ref.data(), 64, start, signedStep);
                const double refNextD = kernels::generic::RampD(refD.data(), 64, start, signedStep);
                for (const auto& wide : kt::WideBodies(RampF)) {
                    EXPECT_EQ(wide.body(out.data(), 64, start, signedStep), refNext)
                        << wide.label << " " << j;
                    EXPECT_EQ(out, ref) << wide.label << " " << j;
                }
                for (const auto& wide : kt::WideBodies(RampD)) {
                    EXPECT_EQ(wide.body(outD.data(), 64, start, signedStep), refNextD)
                        << wide.label << " " << j;
                    EXPECT_EQ(outD, refD) << wide.label << " " << j;
                }
            }
        }
    }
}

TEST(Ramps, LongRampsStayIdenticalAcrossManyBinades) {
    // One long call crosses dozens of binades and zero.
    const int32_t n = 1 << 16;
    std::vector<float> ref(n), out(n);
    // The first ramp crosses zero after about 30000 steps and the last after about 32000. The
    // middle one grows from 1e-30 to about 6.6e-25 without changing sign, passing through many
    // binades early on.
    for (auto [start, step] : {std::pair{-3.0, 1e-4}, std::pair{1e-30, 1e-29}, std::pair{100.0, -0.0031}}) {
        const double refNext = kernels::generic::RampF(ref.data(), n, start, step);
        for (const auto& wide : kt::WideBodies(RampF)) {
            EXPECT_EQ(wide.body(out.data(), n, start, step), refNext) << wide.label;
            EXPECT_EQ(out, ref) << wide.label << " start " << start;
        }
    }
}

TEST(Ramps, RunsEndingAnywhereNearTheEndWriteNothingPastIt) {
    // A binade edge j elements before the end of an array that ends at a
    // guard page: the wide bodies finish a run with whole blocks only where
    // the array goes on, and masked stores otherwise.
    const double u = 0x1p-52;
    const double step = 3 * u + u / 8;
    kt::GuardedRegion region(sizeof(double) * 256);
    for (int32_t count : {16, 17, 23, 24, 31, 32, 33, 40, 47, 48, 63, 64, 100}) {
        for (int32_t j = 0; j <= count; ++j) {
            // The first two starts put a power of two j steps into the run. The third is an
            // ordinary ramp from zero, and the last climbs to about zero after 3 * j steps, so for
            // larger j that crossing lies beyond the array.
            for (auto [start, signedStep] : {std::pair{2 - j * 3 * u, step}, std::pair{1 + j * 3 * u, -step},
                                             std::pair{0.0, 1e-6}, std::pair{-3 * j * 1e-6, 1e-6}}) {
                std::vector<float> ref(count);
                std::vector<double> refD(count);
                const double refNext = kernels::generic::RampF(ref.data(), count, start, signedStep);
                kernels::generic::RampD(refD.data(), count, start, signedStep);
                for (const auto& wide : kt::WideBodies(RampF)) {
                    // The array ends where the region ends, so a whole-block store that runs over
                    // the last element crashes instead of passing unnoticed.
                    float* out = region.Place<float>(count, true);
                    EXPECT_EQ(wide.body(out, count, start, signedStep), refNext) << wide.label;
                    EXPECT_EQ(std::vector<float>(out, out + count), ref)
                        << wide.label << " count " << count << " edge " << j << " start " << start;
                }
                for (const auto& wide : kt::WideBodies(RampD)) {
                    double* out = region.Place<double>(count, true);
                    wide.body(out, count, start, signedStep);
                    EXPECT_EQ(std::vector<double>(out, out + count), refD)
                        << wide.label << " count " << count << " edge " << j << " start " << start;
                }
            }
        }
    }
}

TEST(Ramps, RampsLargerThanTheCachesStayIdenticalAtEveryOffset) {
    // Outputs of 8 MB and more are streamed past the caches from a 32-byte
    // boundary on; the array ends at a guard page.
    const int32_t n = (8 << 20) / (int32_t)sizeof(float) + 5;
    kt::GuardedRegion region(sizeof(float) * (n + 8));
    // The second ramp climbs from -3 to about 3.3, so zero is crossed roughly midway through the
    // long run.
    for (auto [start, step] : {std::pair{0.0, 1e-6}, std::pair{-3.0, 3e-6}}) {
        std::vector<float> ref(n);
        const double refNext = kernels::generic::RampF(ref.data(), n, start, step);
        for (int32_t offset = 0; offset < 8; ++offset) {
            for (const auto& wide : kt::WideBodies(RampF)) {
                float* out = region.Place<float>(n + offset, true) + offset;
                EXPECT_EQ(wide.body(out, n, start, step), refNext) << wide.label;
                EXPECT_TRUE(std::equal(ref.begin(), ref.end(), out))
                    << wide.label << " start " << start << " offset " << offset;
            }
        }
    }
    // Half as many doubles, 1048578, still take 16 bytes more than 8 MB, so this run also reaches
    // the size described above.
    const int32_t nD = n / 2;
    std::vector<double> refD(nD);
    kernels::generic::RampD(refD.data(), nD, 0.5, -1e-7);
    for (int32_t offset = 0; offset < 4; ++offset) {
        for (const auto& wide : kt::WideBodies(RampD)) {
            double* out = region.Place<double>(nD + offset, true) + offset;
            wide.body(out, nD, 0.5, -1e-7);
            EXPECT_TRUE(std::equal(refD.begin(), refD.end(), out)) << wide.label << " offset " << offset;
        }
    }
}

TEST(Ramps, RampsLargerThanTheCachesAtByteOffsetsMatchTheGenericBody) {
    // Kernels take any address: outputs of 8 MB and more that do not start on
    // an element boundary can never reach a 32-byte one, so they must not be
    // streamed.
    const int32_t n = (8 << 20) / (int32_t)sizeof(float) + 5;
    const int32_t nD = n / 2;
    kt::GuardedRegion region(sizeof(float) * (n + 8));
    std::vector<float> ref(n);
    const double refNext = kernels::generic::RampF(ref.data(), n, -3.0, 3e-6);
    std::vector<double> refD(nD);
    kernels::generic::RampD(refD.data(), nD, 0.5, -1e-7);
    // One to three bytes are less than a float or a double, so each offset breaks the element
    // alignment for both types.
    for (int32_t offset = 1; offset <= 3; ++offset) {
        for (const auto& wide : kt::WideBodies(RampF)) {
            auto* out = (float*)kt::PlaceAtByteOffset<float>(region, n, offset);
            EXPECT_EQ(wide.body(out, n, -3.0, 3e-6), refNext) << wide.label;
            // Reading floats through a misaligned pointer is undefined in C++, so the test does
            // not index out itself and leaves the comparison to the helper; -1 means no difference
            // was found.
            EXPECT_EQ(kt::FirstDifferenceAt(out, ref), -1) << wide.label << " byte offset " << offset;
        }
        for (const auto& wide : kt::WideBodies(RampD)) {
            auto* out = (double*)kt::PlaceAtByteOffset<double>(region, nD, offset);
            wide.body(out, nD, 0.5, -1e-7);
            EXPECT_EQ(kt::FirstDifferenceAt(out, refD), -1) << wide.label << " byte offset " << offset;
        }
    }
}

} // namespace
