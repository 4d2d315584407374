/*
 * Reads sample tables at fractional positions and checks the interpolated output of each kernel's
 * bodies. Periodic tables are read by phase, plain tables by fixed-point or float positions, and
 * the block readers make their own positions from a start and a step. Expected values come from
 * hand-worked samples, straight lines, the generic body or a scalar copy of the wide formula. Many
 * tables lie against a guard page, first at one end and then at the other, so that a stray read
 * stops the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZTableReaders.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// These names repeat those of the kernels under test, so the tests reach them through the emulated
// alias. They are passed to kt::AllBodies or kt::WideBodies as an additional body, which then has
// to meet the same expectations as the others.
ZWrappedReader<float> TableLookupLinearF, TableLookupCubicF;
ZWrappedReader<double> TableLookupLinearToD, TableLookupCubicToD;
ZTableReadFixedFKernel TableReadIndexFixedF, TableReadLinearFixedF, TableReadCubicFixedF;
ZTableReadI16Kernel TableReadIndexI16, TableReadLinearI16, TableReadCubicI16;
ZTableReadFKernel TableReadCubicF;
ZTableReadFixedI16Kernel TableReadLinearFixedI16, TableReadCubicFixedI16;
ZTableBlockKernel InterpolateTableCubicBlock, InterpolateTableLinearBlock;
} // namespace kernels::avx512_emulated

namespace {

namespace emulated = kernels::avx512_emulated;

// Packs a position as 32.32 fixed point: the index in the upper half, the fraction in units of
// 2^-32 in the lower. Fixed(5, 0x80000000u) is 5.5. The index goes through uint32_t so that the
// shift works on unsigned bits; a negative index still comes back from an arithmetic shift right
// by 32.
int64_t Fixed(int32_t index, uint32_t fraction) {
    return (int64_t)(((uint64_t)(uint32_t)index << 32) | fraction);
}

// A periodic table against guard pages on both sides, in turn.
struct GuardedTable {
    // The samples run -4.5, -0.5, 3.5, -3.5 and so on, and do not repeat within eleven, so reading
    // a neighbour by mistake shows. They are multiples of one half, which floats hold exactly.
    GuardedTable(int32_t n, bool againstEnd) : region(sizeof(float) * (size_t)n) {
        float* s = region.Place<float>(n, againstEnd);
        for (int32_t i = 0; i < n; ++i)
            s[i] = (float)((i * 37) % 11) - 4.5f;
        table.length = n;
        table.samples = s;
    }
    kt::GuardedRegion region;
    // Its samples point into region, so the table is valid as long as this struct lives.
    ZSampleTable table;
};

TEST(TableLookup, WrapsAtBothEndsAndOnSamples) {
    for (bool againstEnd : {true, false}) {
        for (int32_t n : {1, 2, 8, 64}) {
            GuardedTable g(n, againstEnd);
            const float* s = g.table.samples;
            // In order: the first sample, the second, the last, the middle of the first interval
            // and the middle of the last. For n = 8 these are 0, 0.125, 0.875, 0.0625 and 0.9375.
            // With n = 1 the second phase is 1.0, which must wrap to the one sample there is.
            std::vector<float> phases = {0.0f, 1.0f / n, (n - 1.0f) / n, 0.5f / n, (n - 0.5f) / n};
            // Repeats the five phases so that entry i equals entry i % 5. Thirteen is one group of
            // eight and a remainder, so an expectation is met both inside a group and in the tail.
            while (phases.size() < 13)
                phases.push_back(phases[phases.size() % 5]);
            for (auto& b : kt::AllBodies(TableLookupLinearF, &emulated::TableLookupLinearF)) {
                std::vector<float> out(phases.size());
                b.body(&g.table, out.data(), phases.data(), (int32_t)phases.size());
                // i takes 0, 5 and 10, and 10 + 2 is the last of the 13 outputs.
                for (size_t i = 0; i < phases.size(); i += 5) {
                    EXPECT_EQ(out[i], s[0]) << b.label << " n " << n;
                    EXPECT_EQ(out[i + 1], s[1 % n]) << b.label << " n " << n;
                    EXPECT_EQ(out[i + 2], s[n - 1]) << b.label << " n " << n;
                }
                // The last interval leans towards S[0].
                EXPECT_FLOAT_EQ(out[4], (s[n - 1] + s[0]) / 2) << b.label << " n " << n;
            }
            for (auto& b : kt::AllBodies(TableLookupCubicF, &emulated::TableLookupCubicF)) {
                std::vector<float> out(phases.size());
                b.body(&g.table, out.data(), phases.data(), (int32_t)phases.size());
                EXPECT_EQ(out[0], s[0]) << b.label;
                EXPECT_EQ(out[2], s[n - 1]) << b.label;
                // Halfway in the last interval: ym = S[N-2], y0 = S[N-1], y1 = S[0], y2 = S[1].
                const double ym = s[(2 * n - 2) % n], y0 = s[n - 1], y1 = s[0], y2 = s[1 % n];
                EXPECT_NEAR(out[4], (-ym + 9 * y0 + 9 * y1 - y2) / 16, 1e-5) << b.label << " n " << n;
            }
        }
    }
}

// Positions outside the cycle, NaN and infinities never read outside the
// table (the guard pages stand right at its ends).
TEST(TableLookup, AnyPositionStaysInsideTheTable) {
    // Besides NaN and the infinities, 1e30 and 3e9 are too large for a 32-bit index even before
    // scaling by the length, and 0.999999 falls in the last interval, where the cubic neighbours
    // wrap.
    const float wild[] = {
        -0.25f,   1.0f,      1.75f, -1e30f, 1e30f,     std::numeric_limits<float>::quiet_NaN(),
        INFINITY, -INFINITY, 3e9f,  -3e9f,  0.999999f, -0.0f,
        123.456f};
    const int32_t count = (int32_t)(sizeof wild / sizeof wild[0]);
    for (bool againstEnd : {true, false}) {
        GuardedTable g(16, againstEnd);
        // The outputs are not compared: getting through the call without touching a guard page is
        // the check. The cubic reader is used because it reaches furthest, one sample back and two
        // ahead.
        for (auto& b : kt::AllBodies(TableLookupCubicToD, &emulated::TableLookupCubicToD)) {
            std::vector<double> out(count);
            b.body(&g.table, out.data(), wild, count);
        }
        for (auto& b : kt::AllBodies(TableLookupLinearF, &emulated::TableLookupLinearF)) {
            std::vector<float> out(count);
            b.body(&g.table, out.data(), wild, count);
            EXPECT_EQ(out[1], g.table.samples[0]) << b.label; // 1.0 wraps to 0
        }
    }
}

TEST(TableLookup, ToDStoresTheFloatResultsAndEmptyCountsWriteNothing) {
    GuardedTable g(32, true);
    std::mt19937 rng(5);
    std::vector<float> phases(37);
    for (float& p : phases)
        p = std::uniform_real_distribution<float>(0, 1)(rng);
    const auto f = kt::AllBodies(TableLookupCubicF, &emulated::TableLookupCubicF);
    const auto d = kt::AllBodies(TableLookupCubicToD, &emulated::TableLookupCubicToD);
    // Bodies are paired by position, which relies on kt::AllBodies listing the same bodies in the
    // same order for both kernels.
    for (size_t k = 0; k < f.size(); ++k) {
        std::vector<float> outF(37);
        std::vector<double> outD(37);
        f[k].body(&g.table, outF.data(), phases.data(), 37);
        d[k].body(&g.table, outD.data(), phases.data(), 37);
        // The comparison is exact: the double output has to be the float result widened, not a
        // value computed in double.
        for (size_t i = 0; i < 37; ++i)
            EXPECT_EQ(outD[i], (double)outF[i]) << f[k].label << " " << i;
        // Neither zero nor a negative count may write, so the 9s must survive.
        for (int32_t count : {0, -1}) {
            std::vector<float> untouched(3, 9.0f);
            f[k].body(&g.table, untouched.data(), phases.data(), count);
            EXPECT_EQ(untouched, std::vector<float>(3, 9.0f));
        }
    }
}

// A plain table with a guard sample before and two after the reads, placed
// against a guard page at either end.
struct PlainTable {
    // The buffer holds n samples of 0.5 i - 3. As table starts one element later, table[k] is 0.5
    // k - 2.5, the line the tests expect, and its valid indices run from -1 to n - 2.
    PlainTable(int32_t n, bool againstEnd) : region(sizeof(float) * (size_t)(n + 8)) {
        buffer = region.Place<float>(n, againstEnd);
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = (float)i * 0.5f - 3.0f;
        table = buffer + 1; // table[-1] is the first element
    }
    kt::GuardedRegion region;
    float* buffer;
    float* table;
};

TEST(TableRead, FractionEdgesAndStraightLines) {
    for (bool againstEnd : {true, false}) {
        const int32_t n = 24;
        PlainTable plain(n, againstEnd);
        const float* t = plain.table;
        // Cubic reads k - 1 .. k + 2 of the table: k from 0 to n - 4 stays
        // inside the buffer, touching both of its ends.
        const std::vector<int64_t> fixed = {Fixed(0, 0),     Fixed(5, 0x80000000u), Fixed(7, 0xFFFFFF80u),
                                            Fixed(n - 4, 0), Fixed(3, 0xFFFFFFFFu), Fixed(n - 4, 0x40000000u),
                                            Fixed(10, 0x1u), Fixed(0, 0xC0000000u), Fixed(2, 0)};
        for (auto& b : kt::AllBodies(TableReadLinearFixedF, &emulated::TableReadLinearFixedF)) {
            std::vector<float> out(fixed.size());
            b.body(out.data(), (int32_t)fixed.size(), t, n, fixed.data(), 0);
            EXPECT_EQ(out[0], t[0]) << b.label;
            EXPECT_EQ(out[1], (t[5] + t[6]) / 2) << b.label;
            // 0xFFFFFF80 is 2^32 - 128, halfway between the floats 2^32 - 256 and 2^32. The tie
            // goes to the even one, 2^32, so the fraction is 1 and the result is the next sample,
            // t[8]. 0xFFFFFFFF rounds up in the same way and gives t[4].
            EXPECT_EQ(out[2], t[8]) << b.label; // the fraction rounds to 1.0
            EXPECT_EQ(out[4], t[4]) << b.label;
        }
        for (auto& b : kt::AllBodies(TableReadCubicFixedF, &emulated::TableReadCubicFixedF)) {
            std::vector<float> out(fixed.size());
            b.body(out.data(), (int32_t)fixed.size(), t, n, fixed.data(), 0);
            // The table is a straight line: Catmull-Rom reproduces it.
            for (size_t i = 0; i < fixed.size(); ++i) {
                // The shift takes the index, the cast to uint32_t keeps the fraction, and dividing
                // by 2^32 scales it.
                const double position = (double)(fixed[i] >> 32) + (double)(uint32_t)fixed[i] / 4294967296.0;
                EXPECT_NEAR(out[i], position * 0.5 - 2.5, 2e-6) << b.label << " " << i;
            }
            // With a zero fraction the sample itself must come back, without a rounding error.
            EXPECT_EQ(out[0], t[0]) << b.label;
            EXPECT_EQ(out[3], t[n - 4]) << b.label;
        }
        const std::vector<float> floats = {0.0f, 2.5f, 20.0f, 6.75f, 1.0f};
        for (auto& b : kt::AllBodies(TableReadCubicF, &emulated::TableReadCubicF)) {
            std::vector<float> out(floats.size());
            b.body(out.data(), (int32_t)floats.size(), t, n, floats.data(), 0);
            for (size_t i = 0; i < floats.size(); ++i)
                EXPECT_NEAR(out[i], floats[i] * 0.5 - 2.5, 2e-6) << b.label << " " << i;
        }
        // No emulated body of this kernel is declared above, so kt::AllBodies gets the kernel
        // alone. The fraction is dropped, not rounded: 2.5 reads t[2] and 6.75 reads t[6].
        for (auto& b : kt::AllBodies(TableReadIndexF)) {
            std::vector<float> out(floats.size());
            b.body(out.data(), (int32_t)floats.size(), t, n, floats.data(), 0);
            EXPECT_EQ(out, (std::vector<float>{t[0], t[2], t[20], t[6], t[1]})) << b.label;
        }
    }
}

TEST(TableRead, SixteenBitTablesAreScaled) {
    // The smallest and largest 16-bit values are included, so a conversion that lost the sign or
    // saturated would show.
    const int16_t samples[8] = {-32768, -1, 0, 1, 32767, 100, 200, 300};
    const float half[5] = {0.0f, 1.0f, 4.0f, 5.5f, 6.0f};
    for (auto& b : kt::AllBodies(TableReadIndexI16, &emulated::TableReadIndexI16)) {
        float out[5];
        b.body(out, 5, samples, 8, half, 1.0f / 32768, 0);
        // The scale is a plain factor: -32768 / 32768 is exactly -1, while 32767 / 32768 stays
        // just below 1.
        EXPECT_EQ(out[0], -1.0f) << b.label;
        EXPECT_EQ(out[1], -1.0f / 32768) << b.label;
        EXPECT_EQ(out[2], 32767.0f / 32768) << b.label;
    }
    for (auto& b : kt::AllBodies(TableReadLinearI16, &emulated::TableReadLinearI16)) {
        float out[5];
        b.body(out, 5, samples, 8, half, 0.5f, 0);
        EXPECT_EQ(out[3], 75.0f) << b.label; // (200 - 100) 0.5 + 100, times 0.5
    }
    // Position 6 is the last whose upper neighbour, samples[7], still exists. At 5.5 the value is
    // 150, and times 2 that is 300.
    const int64_t fixed[5] = {Fixed(5, 0), Fixed(5, 0x80000000u), Fixed(1, 0), Fixed(2, 0), Fixed(6, 0)};
    for (auto& b : kt::AllBodies(TableReadLinearFixedI16, &emulated::TableReadLinearFixedI16)) {
        float out[5];
        b.body(out, 5, samples, 8, fixed, 2.0f, 0);
        EXPECT_EQ(out[0], 200.0f) << b.label;
        EXPECT_EQ(out[1], 300.0f) << b.label;
    }
    // The cubic kernel reads table[k - 1] .. table[k + 2]: table = samples + 1, k up to 4.
    const int64_t inside[5] = {Fixed(4, 0), Fixed(1, 0), Fixed(2, 0), Fixed(3, 0), Fixed(4, 0)};
    for (auto& b : kt::AllBodies(TableReadCubicFixedI16, &emulated::TableReadCubicFixedI16)) {
        float out[5];
        // The length is 7 because one of the eight samples now lies before the table. For k = 4
        // the read covers samples[4] to samples[7]; for k = 1 the value is samples[2], which is 0.
        b.body(out, 5, samples + 1, 7, inside, 2.0f, 0);
        EXPECT_EQ(out[0], 200.0f) << b.label; // samples[1 + 4] times 2
        EXPECT_EQ(out[1], 0.0f) << b.label;
    }
}

// Positions stepping evenly through the table: the hint changes nothing
// while its promise holds, in every body; a broken promise is followed alike
// by every body.
TEST(TableRead, HintKeptAndBroken) {
    PlainTable plain(400, true);
    for (double step : {0.25, 1.0, 1.5, 3.0}) {
        // 61 positions are seven groups of eight and a remainder of five. The furthest, 1.3 + 3 *
        // 60 = 181.3, is well inside the 400 entries.
        std::vector<int64_t> positions(61);
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = (int64_t)((1.0 + step * (double)i + 0.3) * 4294967296.0);
        // The three kernels share a type, so one loop can run them; the last argument of the body
        // is the hint.
        for (auto* kernel : {&TableReadIndexFixedF, &TableReadLinearFixedF, &TableReadCubicFixedF}) {
            for (auto& b : kt::AllBodies(*kernel)) {
                std::vector<float> on(61), off(61);
                b.body(on.data(), 61, plain.table, 400, positions.data(), 1);
                b.body(off.data(), 61, plain.table, 400, positions.data(), 0);
                EXPECT_EQ(on, off) << kernel->Name() << " " << b.label << " step " << step;
            }
        }
    }
    // The first and last index differ by 3, just as in an unbroken run of four, though the second
    // position repeats 5. With the hint set, the expected output is the run 5, 6, 7, 8, so the
    // inner positions are taken on trust. With the hint at 0 the second output must be table[5]
    // again.
    const int64_t broken[4] = {Fixed(5, 0), Fixed(5, 0), Fixed(7, 0), Fixed(8, 0)};
    for (auto& b : kt::AllBodies(TableReadIndexFixedF, &emulated::TableReadIndexFixedF)) {
        float out[4];
        b.body(out, 4, plain.table, 400, broken, 1);
        EXPECT_EQ(std::vector<float>(out, out + 4),
                  (std::vector<float>{plain.table[5], plain.table[6], plain.table[7], plain.table[8]}))
            << b.label;
        b.body(out, 4, plain.table, 400, broken, 0);
        EXPECT_EQ(out[1], plain.table[5]) << b.label;
    }
    // The wide bodies test the promise over groups of eight.
    const int64_t brokenEight[8] = {Fixed(5, 0),  Fixed(5, 0),  Fixed(7, 0),  Fixed(8, 0),
                                    Fixed(20, 0), Fixed(10, 0), Fixed(11, 0), Fixed(12, 0)};
    for (auto& b : kt::WideBodies(TableReadIndexFixedF, &emulated::TableReadIndexFixedF)) {
        float out[8];
        b.body(out, 8, plain.table, 400, brokenEight, 1);
        EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(plain.table + 5, plain.table + 13))
            << b.label;
        b.body(out, 8, plain.table, 400, brokenEight, 0);
        EXPECT_EQ(out[4], plain.table[20]) << b.label;
    }
}

// Between E(0) = 0 and E(1) = 1 the linear value is t itself: every wide
// body converts a fixed-point fraction as (float)f 2^-32, ties included.
TEST(TableRead, WideFixedFractionsAreRoundedOnce) {
    // The remaining entries are zero, and all positions have index 0, so the result depends on the
    // fraction alone.
    const float table[16] = {0.0f, 1.0f};
    std::vector<uint32_t> fractions = {0u,          1u,          0xFFFFu,     0x10000u,    0x7FFFFFFFu,
                                       0x80000000u, 0xFFFFFF7Fu, 0xFFFFFF80u, 0xFFFFFF81u, 0xFFFFFFFFu};
    for (int32_t shift = 1; shift < 32; ++shift) {
        const uint32_t bit = 1u << shift;
        // Puts values just below, at and just above each power of two, as well as patterns with
        // the next lower bit set or cleared.
        for (uint32_t f : {bit - 1, bit, bit + 1, bit | (bit >> 1), (bit - 1) ^ (bit >> 1)})
            fractions.push_back(f);
        // Halfway between two floats of 24 bits, with an even and an odd last bit.
        if (shift > 24) {
            const uint32_t half = 1u << (shift - 25);
            fractions.push_back(bit | half);
            fractions.push_back(bit | (half << 1) | half);
        }
    }
    std::mt19937 rng(5);
    // Fills up to 65,536 fractions with random ones; the fixed seed repeats the same sequence on
    // each run.
    while (fractions.size() < (1u << 16))
        fractions.push_back((uint32_t)rng());
    std::vector<int64_t> positions(fractions.size());
    for (size_t i = 0; i < fractions.size(); ++i)
        positions[i] = Fixed(0, fractions[i]);
    for (auto& b : kt::WideBodies(TableReadLinearFixedF, &emulated::TableReadLinearFixedF)) {
        std::vector<float> out(fractions.size());
        b.body(out.data(), (int32_t)out.size(), table, 16, positions.data(), 0);
        // The conversion to float is the one rounding: the literal is 2^-32 as a float, and
        // scaling by a power of two is exact at these sizes. ASSERT_EQ then catches a body that
        // converts in two steps and rounds twice.
        for (size_t i = 0; i < fractions.size(); ++i)
            ASSERT_EQ(out[i], (float)fractions[i] * 2.3283064e-10f) << b.label << " " << fractions[i];
    }
}

// Random positions (no hint: they break its promise).
TEST(TableRead, WideBodiesAgreeWithTheGenericOne) {
    std::mt19937 rng(8);
    std::vector<float> table(300);
    for (float& v : table)
        v = std::uniform_real_distribution<float>(-1, 1)(rng);
    std::vector<float> floats(67);
    std::vector<int64_t> fixed(67);
    // Floats of 1 and above have at most 23 fraction bits, so multiplying by 2^32 gives a whole
    // number and the cast cuts nothing off. The float and fixed-point kernels thus read the same
    // positions.
    for (size_t i = 0; i < floats.size(); ++i) {
        floats[i] = std::uniform_real_distribution<float>(1, 290)(rng);
        fixed[i] = (int64_t)((double)floats[i] * 4294967296.0);
    }
    // Takes the first of the bodies as the reference, so it relies on kt::AllBodies putting the
    // generic one in front. call hides the differing arguments: it receives a body, an output and
    // a count, and brings the table and positions itself.
    auto compare = [&](auto& kernel, auto* emulatedBody, auto call) {
        const auto bodies = kt::AllBodies(kernel, emulatedBody);
        // The counts lie below, at and above four and eight, so groups and tails of several
        // lengths are run.
        for (int32_t count : {1, 3, 4, 5, 8, 12, 13, 67}) {
            std::vector<float> ref(count);
            call(bodies[0].body, ref.data(), count);
            for (auto& b : bodies) {
                std::vector<float> out(count);
                call(b.body, out.data(), count);
                // A small tolerance is needed because the wide cubic formula uses fused operations
                // and rounds differently from separate ones.
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_NEAR(out[i], ref[i], 2e-6) << kernel.Name() << " " << b.label << " " << i;
            }
        }
    };
    // The table is passed from its second element because the cubic read also needs table[k - 1].
    // Positions stay below about 290, so table[k + 2] lies inside the 300 samples too.
    compare(TableReadCubicF, &emulated::TableReadCubicF, [&](auto* body, float* out, int32_t n) {
        body(out, n, table.data() + 1, 298, floats.data(), 0);
    });
    compare(TableReadCubicFixedF, &emulated::TableReadCubicFixedF,
            [&](auto* body, float* out, int32_t n) { body(out, n, table.data() + 1, 298, fixed.data(), 0); });
    // Linear and index reads do not look back, so the table is passed from its first element.
    compare(TableReadLinearFixedF, &emulated::TableReadLinearFixedF,
            [&](auto* body, float* out, int32_t n) { body(out, n, table.data(), 298, fixed.data(), 0); });
    compare(TableReadIndexFixedF, &emulated::TableReadIndexFixedF,
            [&](auto* body, float* out, int32_t n) { body(out, n, table.data(), 298, fixed.data(), 0); });
}

TEST(TableBlock, RampEndsAndZeros) {
    std::vector<float> table(104);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (float)i * 3.0f + 1.0f;
    const float* t = table.data() + 1; // one guard sample before
    for (auto& b : kt::AllBodies(InterpolateTableCubicBlock, &emulated::InterpolateTableCubicBlock)) {
        // The output starts as 9s, so the zeros past the end of the table must really be written.
        std::vector<float> out(200, 9.0f);
        b.body(out.data(), 200, t, 100, 1.0, 1.0);
        // Positions run 1, 2, 3 and so on, and the cubic reader gives t[position]. From position
        // 100, the table's length, the output is zero, which leaves 99 values. The last read, at
        // 99, reaches t[101], still inside the 104 samples.
        for (int32_t i = 0; i < 99; ++i)
            ASSERT_EQ(out[(size_t)i], t[i + 1]) << b.label << " " << i;
        for (int32_t i = 99; i < 200; ++i)
            ASSERT_EQ(out[(size_t)i], 0.0f) << b.label << " " << i;
    }
    for (auto& b : kt::AllBodies(InterpolateTableLinearBlock, &emulated::InterpolateTableLinearBlock)) {
        std::vector<float> out(200, 9.0f);
        b.body(out.data(), 200, t, 100, 1.0, 1.0);
        // The linear reader counts positions from one: position 1 gives t[0], a shift by one
        // against the cubic reader. Position 100 is again the first to give zero.
        for (int32_t i = 0; i < 99; ++i)
            ASSERT_EQ(out[(size_t)i], t[i]) << b.label << " " << i;
        EXPECT_EQ(out[99], 0.0f) << b.label;
        // Step 0: every output the same value; a start past the end: zeros.
        b.body(out.data(), 50, t, 100, 7.5, 0.0);
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 50),
                  std::vector<float>(50, (t[6] + t[7]) / 2))
            << b.label;
        b.body(out.data(), 50, t, 100, 100.5, 1.0);
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 50), std::vector<float>(50, 0.0f)) << b.label;
        std::vector<float> untouched(4, 9.0f);
        b.body(untouched.data(), -3, t, 100, 1.0, 1.0);
        b.body(untouched.data(), 0, t, 100, 1.0, 1.0);
        EXPECT_EQ(untouched, std::vector<float>(4, 9.0f)) << b.label;
    }
}

// 1,024 positions live on the stack, 1,025 on the heap: the same results.
TEST(TableBlock, StackAndHeapPathsAgree) {
    std::vector<float> table(3000);
    std::mt19937 rng(2);
    for (float& v : table)
        v = std::uniform_real_distribution<float>(-1, 1)(rng);
    for (double step : {1.0, 1.37}) {
        for (auto& b : kt::AllBodies(InterpolateTableCubicBlock, &emulated::InterpolateTableCubicBlock)) {
            // The first 1,024 positions are the same in both calls, so those outputs must match
            // exactly. Even at step 1.37 the last position is about 1404, short of the length
            // 2990, so the comparison is not between zeros past the end.
            std::vector<float> small(1024), large(1025);
            b.body(small.data(), 1024, table.data() + 1, 2990, 1.25, step);
            b.body(large.data(), 1025, table.data() + 1, 2990, 1.25, step);
            EXPECT_EQ(small, std::vector<float>(large.begin(), large.begin() + 1024))
                << b.label << " " << step;
        }
    }
}

} // namespace

namespace {

// The wide bodies' group formula (dsp/ZTableReadersWide.inc), lane by lane.
float FusedCubicGroup(float ym, float y0, float y1, float y2, float t) {
    // a / 2 is the coefficient of t cubed, and middle, below, is that of t squared. For samples 0,
    // 1, 2, 3 and t = 0.5 both come to 0, and the result is 1 + 0.5 * 1 = 1.5. The nesting of the
    // fused calls is part of the result: each rounds once, so another grouping of the same
    // polynomial could differ in the last bit.
    const float a = std::fmaf(3.0f, y0 - y1, y2 - ym);
    const float middle = std::fmaf(-0.5f, std::fmaf(5.0f, y0, y2), std::fmaf(2.0f, y1, ym));
    const float e = std::fmaf(a, 0.5f * t, middle);
    // Adding y0 last means that t = 0 returns the sample itself for finite inputs.
    return std::fmaf(t, std::fmaf(t, e, 0.5f * (y1 - ym)), y0);
}

// Whole groups of scattered positions (a step of 1.37 and others, random
// ones, wrapped phases near both ends of the cycle) read by the wide bodies
// equal the group formula at each lane's own elements, bit for bit, with the
// table against guard pages on either side.
TEST(TableRead, WideGroupsAreTheFusedFormulaAtAnyPositions) {
    constexpr int32_t kLength = 512;
    constexpr int32_t kCount = 96; // whole groups of eight
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1, 1);
    for (bool againstEnd : {true, false}) {
        // One sample before the table and two after it are what a cubic read needs beyond the
        // kLength entries.
        kt::GuardedRegion region(sizeof(float) * (kLength + 3));
        float* s = region.Place<float>(kLength + 3, againstEnd); // s[0] is the sample before the table
        for (int32_t i = 0; i < kLength + 3; ++i)
            s[i] = value(rng);
        const float* table = s + 1;
        for (double step : {0.6, 1.37, 1.9, 5.3, -1.37}) {
            std::vector<int64_t> positions(kCount);
            // The descending run starts at 510.5 and ends near 380, so it stays inside the table.
            const double start = step < 0 ? kLength - 1.5 : 0.0;
            for (int32_t i = 0; i < kCount; ++i) {
                // The random part lies between 0 and 0.6, so it cannot push a position below zero.
                // The cap keeps the index at 510 or less, which the descending run could otherwise
                // pass at its start.
                const double p = start + step * i + (step == 5.3 ? 0 : 0.3 * value(rng) + 0.3);
                positions[(size_t)i] = (int64_t)(std::min(p, kLength - 1.01) * 4294967296.0);
            }
            // Shuffling makes the indices jump in both directions, unlike the other steps, where
            // neighbours stay close.
            if (step == 5.3) std::shuffle(positions.begin(), positions.end(), rng);
            std::vector<float> expected(kCount);
            for (int32_t i = 0; i < kCount; ++i) {
                const int32_t k = (int32_t)(positions[(size_t)i] >> 32);
                const float t = (float)(uint32_t)positions[(size_t)i] * 2.3283064e-10f;
                // s starts one sample before table, so s[k] is table[k - 1] and the four arguments
                // are the cubic neighbours of index k.
                expected[(size_t)i] = FusedCubicGroup(s[k], s[k + 1], s[k + 2], s[k + 3], t);
            }
            for (auto& b : kt::WideBodies(TableReadCubicFixedF, &emulated::TableReadCubicFixedF)) {
                // The hint must change nothing here, as no group of eight has ends exactly seven
                // indices apart: at step 0.6 they are at most five apart, at 1.37 at least eight,
                // and multiples of 5.3 give 5 or 6 and then 10 or 11.
                for (uint8_t hint : {0, 1}) {
                    std::vector<float> out(kCount);
                    b.body(out.data(), kCount, table, kLength, positions.data(), hint);
                    EXPECT_EQ(kt::FirstDifferenceAt(out.data(), expected), -1)
                        << b.label << " step " << step << " hint " << (int)hint;
                }
            }
        }
        // The block reader at step 1.37 from 1.25, as the positions it makes.
        for (auto& b : kt::WideBodies(InterpolateTableCubicBlock, &emulated::InterpolateTableCubicBlock)) {
            std::vector<float> out(kCount), expected(kCount);
            b.body(out.data(), kCount, table, kLength, 1.25, 1.37);
            for (int32_t i = 0; i < kCount; ++i) {
                // Start and step are each cut to fixed point once and the step is then multiplied
                // by i. Converting 1.25 + 1.37 * i afresh could give another last bit, and the
                // comparison is bit for bit.
                const int64_t p = (int64_t)(1.25 * 4294967296.0) + i * (int64_t)(1.37 * 4294967296.0);
                const int32_t k = (int32_t)(p >> 32);
                const float t = (float)(uint32_t)p * 2.3283064e-10f;
                expected[(size_t)i] = FusedCubicGroup(s[k], s[k + 1], s[k + 2], s[k + 3], t);
            }
            EXPECT_EQ(kt::FirstDifferenceAt(out.data(), expected), -1) << b.label;
        }
        // Phases of the periodic table: random, and close to both ends where
        // some lanes wrap and others do not.
        ZSampleTable periodic{kLength, 0, table};
        std::vector<float> phases(kCount);
        // From entry 48 on, even entries lie near 0.99 to 1 and odd ones near 0 to 0.01. Scaled by
        // 512 these are indices from about 506 up and from 0 to 5, so one group of eight mixes
        // both ends of the cycle.
        for (int32_t i = 0; i < kCount; ++i)
            phases[(size_t)i] = i < 48 ? std::uniform_real_distribution<float>(0, 1)(rng)
                                       : (i % 2 ? 0.0f : 0.99f) + 0.01f * std::fabs(value(rng));
        std::vector<float> expected(kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            // Multiplying by 512, a power of two, is exact for these phases, so the fraction t
            // carries no error of its own.
            const float x = phases[(size_t)i] * (float)kLength;
            const int32_t k = (int32_t)x;
            const float t = x - (float)k;
            // The mask wraps because kLength is a power of two: index -1 becomes 511 after the
            // cast to unsigned, and 512 becomes 0.
            auto at = [&](int32_t j) { return table[(uint32_t)j & (kLength - 1)]; };
            expected[(size_t)i] = FusedCubicGroup(at(k - 1), at(k), at(k + 1), at(k + 2), t);
        }
        for (auto& b : kt::WideBodies(TableLookupCubicF, &emulated::TableLookupCubicF)) {
            std::vector<float> out(kCount);
            b.body(&periodic, out.data(), phases.data(), kCount);
            EXPECT_EQ(kt::FirstDifferenceAt(out.data(), expected), -1) << b.label;
        }
    }
}

} // namespace
