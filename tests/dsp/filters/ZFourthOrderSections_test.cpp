// The fourth-order section of a pair: its combination, step, table, kernels
// and the cascade state that a section owns.

#include <gtest/gtest.h>

#include <barrier>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "dsp/filters/ZFilterSections.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// The bodies land in a namespace of their own, so the tests can hand them to kt::AllBodies beside
// the kernels of the same names.
TZ_FILTER_SECTION_KERNELS(TZ_FILTER_SECTION_BODY)
}

namespace fourth_order_test {

namespace emulated = kernels::avx512_emulated;

// A1 and A2 are added, not subtracted, as Series shows: y = B0 x + B1 x1 + B2 x2 + A1 y1 + A2 y2.
// A denominator written 1 + a1 z^-1 + a2 z^-2 therefore goes in with both signs flipped.
ZFilterSection Section(double b0, double b1, double b2, double a1, double a2) {
    ZFilterSection f;
    f.B0 = b0, f.B1 = b1, f.B2 = b2, f.A1 = a1, f.A2 = a2;
    return f;
}

// Both sections are stable (poles of magnitude about 0.45, and at about 0.17 and -0.57), so
// responses decay and absolute tolerances stay meaningful. Multiplied out, the pair has N0 to N4 =
// 1, 0, 0.375, 0.0625, 0.09375 and A1 to A4 = -0.1, 0.02, -0.11, 0.02.
const ZFilterSection kFirst = Section(0.5, 0.25, 0.125, 0.3, -0.2);
const ZFilterSection kSecond = Section(2, -1, 0.75, -0.4, 0.1);

// The pair run one section after the other, in long double.
std::vector<long double> Series(const ZFilterSection& s, const ZFilterSection& t,
                                const std::vector<double>& in) {
    // x and y are the first section's histories; u and w are the second's, whose input is the
    // first's output. Nothing is limited here, so this is the plain linear result.
    long double x1 = 0, x2 = 0, y1 = 0, y2 = 0, u1 = 0, u2 = 0, w1 = 0, w2 = 0;
    std::vector<long double> out;
    for (double x : in) {
        const long double y = s.B0 * (long double)x + s.B1 * x1 + s.B2 * x2 + s.A1 * y1 + s.A2 * y2;
        // The older value moves before the newer one overwrites it; the other way round both would
        // hold x.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        const long double w = t.B0 * y + t.B1 * u1 + t.B2 * u2 + t.A1 * w1 + t.A2 * w2;
        u2 = u1, u1 = y, w2 = w1, w1 = w;
        out.push_back(w);
    }
    return out;
}

TEST(FourthOrderSections, CombinationIsTheProductOfThePair) {
    for (const auto& b : kt::AllBodies(CombineSecondOrderSections, &emulated::CombineSecondOrderSections)) {
        ZFourthOrderSection c;
        b.body(&c, &kFirst, &kSecond);
        // Combining only sets the coefficients: the flag says that the step table does not match
        // them yet.
        EXPECT_EQ(c.Changed, 1);
        // From a zero state a unit impulse brings out the whole impulse response, which
        // characterises a linear filter completely. The default state must therefore be all zeros.
        std::vector<double> impulse(40, 0.0);
        impulse[0] = 1;
        const std::vector<long double> want = Series(kFirst, kSecond, impulse);
        ZFourthOrderState s;
        for (size_t n = 0; n < impulse.size(); ++n)
            EXPECT_NEAR(FourthOrderStep(&c, &s, impulse[n]), (double)want[n], 1e-13) << b.label << " " << n;
        // With a pass-through section, in either order: the other section.
        const ZFilterSection pass = Section(1, 0, 0, 0, 0);
        for (int order = 0; order < 2; ++order) {
            ZFourthOrderSection p;
            b.body(&p, order ? &kFirst : &pass, order ? &pass : &kFirst);
            // A pass-through section multiplies the other's polynomials by 1, so the third and
            // fourth order terms vanish. The products involve only factors of 1 and 0, hence the
            // exact comparison.
            const double expected[9] = {0.5, 0.25, 0.125, 0, 0, 0.3, -0.2, 0, 0};
            const double got[9] = {p.N0, p.N1, p.N2, p.N3, p.N4, p.A1, p.A2, p.A3, p.A4};
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(got[k], expected[k]) << b.label << " order " << order << " term " << k;
        }
    }
}

TEST(FourthOrderSections, StepStartsWithTheNumerator) {
    ZFourthOrderSection c;
    CombineSecondOrderSections(&c, &kFirst, &kSecond);
    ZFourthOrderState s;
    EXPECT_EQ(FourthOrderStep(&c, &s, 1.0), c.N0);
    EXPECT_EQ(FourthOrderStep(&c, &s, 0.0), c.N1 + c.A1 * c.N0);
    // Histories run from newest to oldest: after inputs 1 and 0, X1 holds the 0, X2 the 1, and Y2
    // the first output.
    EXPECT_EQ(s.X1, 0);
    EXPECT_EQ(s.X2, 1);
    EXPECT_EQ(s.Y2, c.N0);
}

// The table's columns are the block's responses to each quantity alone.
TEST(FourthOrderSections, TableColumnsAreTheBlockResponses) {
    for (const auto& b : kt::AllBodies(PrepareFourthOrderStepTable, &emulated::PrepareFourthOrderStepTable)) {
        ZFourthOrderSection c;
        CombineSecondOrderSections(&c, &kFirst, &kSecond);
        b.body(&c);
        // Preparing the table is what clears the flag that combining set.
        EXPECT_EQ(c.Changed, 0);
        ASSERT_EQ((uintptr_t)c.StepTable % 32, 0u);
        for (int column = 0; column < 12; ++column) {
            ZFourthOrderState s;
            double x[4] = {0, 0, 0, 0};
            // Columns 0 to 3 belong to X1 to X4, columns 4 to 7 to the four inputs of the block,
            // columns 8 to 11 to Y1 to Y4. The inputs sit in the middle, so column 8 maps to index
            // 4 here.
            double* stateValue[8] = {&s.X1, &s.X2, &s.X3, &s.X4, &s.Y1, &s.Y2, &s.Y3, &s.Y4};
            if (column < 4)
                *stateValue[column] = 1;
            else if (column < 8)
                x[column - 4] = 1;
            else
                *stateValue[column - 4] = 1;
            // A column is four consecutive doubles, one for each output of the block. Column 5
            // (only the second input is 1) holds 0, N0, N1 + A1 N0 and so on: 0, 1, -0.1, 0.405
            // for this pair. Stepping one sample at a time lets earlier outputs feed back into
            // later ones, which the table has to contain already.
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(c.StepTable[4 * column + k], FourthOrderStep(&c, &s, x[k]), 1e-15)
                    << b.label << " column " << column << " k " << k;
        }
    }
}

TEST(FourthOrderSections, KernelsFollowTheStepUpToTheLimit) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> unit(-1, 1);
    // The counts cover no samples, fewer than one group of four, whole groups with and without a
    // remainder, and both sides of 256.
    for (int32_t n : {0, 1, 3, 4, 7, 8, 9, 12, 255, 256, 257, 600}) {
        // The four extra inputs keep the array from being empty at n = 0; no output is compared
        // for them.
        std::vector<double> in((size_t)n + 4);
        for (double& v : in)
            v = unit(rng);
        // With a history that is not zero, the first outputs also check that a kernel reads the
        // state it is given.
        const ZFourthOrderState start{0.1, -0.2, 0.3, 0.05, 0.4, 0.2, -0.1, 0.3};
        ZFourthOrderSection c;
        CombineSecondOrderSections(&c, &kFirst, &kSecond);
        ZFourthOrderState ref = start;
        std::vector<double> want(n);
        for (int32_t i = 0; i < n; ++i)
            want[i] = FourthOrderStep(&c, &ref, in[i]);
        for (const auto& b : kt::AllBodies(ProcessFourthOrderD, &emulated::ProcessFourthOrderD)) {
            // Aligned (the chunks are filtered in the output itself) and not.
            for (int offset : {0, 1}) {
                // Room for 600 samples plus the offset. Offset 1 moves the output 8 bytes past a
                // 32-byte boundary.
                alignas(32) double storage[608];
                double* out = storage + offset;
                ZFourthOrderState s = start;
                b.body(&c, &s, in.data(), out, n);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(out[i], want[i], 1e-12) << b.label << " n=" << n << " i=" << i;
                EXPECT_NEAR(s.Y1, ref.Y1, 1e-12) << b.label;
                EXPECT_NEAR(s.Y4, ref.Y4, 1e-12) << b.label;
                // The input history is a copy of samples, so it must match exactly, while the
                // outputs may differ by rounding. At n = 1, X4 is the old X3, 0.3; from n = 4 on
                // it is in[n - 4].
                EXPECT_EQ(s.X4, ref.X4) << b.label;
            }
        }
        for (const auto& b : kt::AllBodies(ProcessFourthOrderF, &emulated::ProcessFourthOrderF)) {
            std::vector<float> inF(in.begin(), in.end()), out(n);
            // The reference steps through the inputs already rounded to float, so only the
            // kernel's own error and the rounding of its output count against the tolerance.
            ZFourthOrderState s = start, r = start;
            b.body(&c, &s, inF.data(), out.data(), n);
            for (int32_t i = 0; i < n; ++i)
                ASSERT_NEAR(out[i], FourthOrderStep(&c, &r, inF[i]), 1e-6) << b.label << " n=" << n;
        }
        // The block kernel works in place and is only given whole groups of four. With none, it
        // must leave the state untouched to the last byte.
        if (n % 4 == 0) {
            for (const auto& b :
                 kt::AllBodies(ProcessFourthOrderBlocksD, &emulated::ProcessFourthOrderBlocksD)) {
                alignas(32) double values[608];
                std::copy(in.begin(), in.begin() + n, values);
                ZFourthOrderState s = start;
                b.body(&c, &s, values, n);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(values[i], want[i], 1e-12) << b.label << " n=" << n;
                if (n == 0) {
                    EXPECT_EQ(std::memcmp(&s, &start, sizeof s), 0) << b.label;
                }
            }
        }
    }
}

// An unstable pair grows without bound in the generic body; the wide bodies
// hold their groups at +-100000.
TEST(FourthOrderSections, WideGroupsHoldTheLimit) {
    // Each section multiplies its last output by 1.5, so the pair fed with ones would reach about
    // 2.3e13 after 64 samples.
    const ZFilterSection grow = Section(1, 0, 0, 1.5, 0);
    ZFourthOrderSection c;
    CombineSecondOrderSections(&c, &grow, &grow);
    for (const auto& b : kt::AllBodies(ProcessFourthOrderBlocksD, &emulated::ProcessFourthOrderBlocksD)) {
        alignas(32) double values[64];
        std::fill(values, values + 64, 1.0);
        ZFourthOrderState s;
        b.body(&c, &s, values, 64);
        if (b.label == "generic") {
            EXPECT_GT(values[63], 1e9);
        } else {
            EXPECT_EQ(values[63], 1e5) << b.label;
            // The held value goes into the history too, so the next group starts from the limit
            // and not from the larger number.
            EXPECT_EQ(s.Y1, 1e5) << b.label;
        }
    }
}

TEST(FourthOrderSections, TwoThreadsRebuildOneTable) {
    if (GetCPULevel() < 8) GTEST_SKIP() << "only the wide bodies use the table";
    ZFourthOrderSection c;
    CombineSecondOrderSections(&c, &kFirst, &kSecond);
    std::vector<double> want(256);
    {
        ZFourthOrderState s;
        for (int i = 0; i < 256; ++i)
            want[i] = FourthOrderStep(&c, &s, i % 7 == 0 ? 1.0 : 0.0);
    }
    // Between rounds, with both threads waiting, the table goes stale again;
    // in a round both find it so and race for the rebuild.
    std::barrier sync(2, [&]() noexcept { c.Changed = 1; });
    c.Changed = 1;
    auto run = [&](std::vector<double>& worst) {
        for (int round = 0; round < 200; ++round) {
            alignas(32) double values[256];
            for (int i = 0; i < 256; ++i)
                values[i] = i % 7 == 0 ? 1.0 : 0.0;
            ZFourthOrderState s;
            // Called by name, so that the body under test is one that uses the table, whatever the
            // dispatcher would pick.
            kernels::avx2::ProcessFourthOrderBlocksD(&c, &s, values, 256);
            // Each thread only records its largest error, in a vector of its own, and the main
            // thread checks it after the join. No round ends early, since a thread that left would
            // keep the other waiting at the barrier.
            for (int i = 0; i < 256; ++i)
                worst[0] = std::max(worst[0], std::fabs(values[i] - want[i]));
            sync.arrive_and_wait();
        }
    };
    std::vector<double> worstA{0}, worstB{0};
    std::thread a(run, std::ref(worstA)), b(run, std::ref(worstB));
    a.join();
    b.join();
    EXPECT_LT(worstA[0], 1e-12);
    EXPECT_LT(worstB[0], 1e-12);
}

TEST(CascadeState, FirstUseZeroesBothStatesAndLaterUsesKeepThem) {
    ZFilterSection a = kFirst, b = kSecond;
    // Histories without a zero in them make the clearing visible.
    ZSectionState sa{1, 2, 3, 4}, sb{5, 6, 7, 8};
    ZFourthOrderSection* c = a.GetCascadeState(b, &sa, &sb);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a.CascadeState.get(), c);
    EXPECT_EQ(sa.Y1, 0);
    EXPECT_EQ(sb.X2, 0);
    // Both sections' tables were prepared on the way.
    EXPECT_NE(a.StepTable, nullptr);
    EXPECT_NE(b.StepTable, nullptr);
    ZFourthOrderSection expected;
    CombineSecondOrderSections(&expected, &kFirst, &kSecond);
    EXPECT_EQ(c->N2, expected.N2);
    EXPECT_EQ(c->A3, expected.A3);
    sa = {1, 2, 3, 4};
    EXPECT_EQ(a.GetCascadeState(b, &sa, &sb), c);
    EXPECT_EQ(sa.Y1, 1);
    // Either section changed: combined again, the states kept.
    b.B0 = 4, b.Changed = 1;
    EXPECT_EQ(a.GetCascadeState(b, &sa, &sb), c);
    EXPECT_EQ(b.Changed, 0);
    // Combined into the same object: N0 is the product of both B0, here 0.5 * 4 = 2.
    EXPECT_EQ(c->N0, kFirst.B0 * 4);
    EXPECT_EQ(sa.Y1, 1);
    // No histories: only the section is made.
    ZFilterSection d = kFirst;
    EXPECT_NE(d.GetCascadeState(b, nullptr, nullptr), nullptr);
}

// A section whose table something else rebuilt (clearing its Changed) after
// new coefficients still gets a pair combined from them.
TEST(CascadeState, CoefficientsChangedBehindTheFlagAreCombinedAgain) {
    ZFilterSection a = kFirst, b = kSecond;
    ZFourthOrderSection* c = a.GetCascadeState(b, nullptr, nullptr);
    b.A1 = 0.6, b.Changed = 1;
    PrepareSectionStepTable(&b); // as a blocked run of b alone would
    ASSERT_EQ(b.Changed, 0);
    // b.Changed is 0 again, so the flag alone cannot reveal the new A1. The pair must be combined
    // anew all the same, in place, since c is read afterwards: 0.3 + 0.6 = 0.9.
    a.GetCascadeState(b, nullptr, nullptr);
    EXPECT_EQ(c->A1, kFirst.A1 + 0.6);
}

TEST(CascadeState, CopiesDoNotShareTheFourthOrderSection) {
    ZFilterSection a = kFirst, b = kSecond;
    a.GetCascadeState(b, nullptr, nullptr);
    ZFilterSection copy = a;
    EXPECT_EQ(copy.CascadeState, nullptr);
    EXPECT_EQ(copy.B1, a.B1);
    ASSERT_NE(copy.StepTable, nullptr);
    // StepTable points into the section's own stepTableArea. The copy needs the same offset into
    // its own area; a pointer copied as it stands would still lead into a.
    EXPECT_EQ(copy.StepTable - copy.stepTableArea, a.StepTable - a.stepTableArea);
    EXPECT_EQ(copy.StepTable[5], a.StepTable[5]);
    // Assigning over a section frees its own fourth-order section (the leak
    // checker of the sanitizer build sees the rest).
    a = kSecond;
    // kSecond has neither a table nor a fourth-order section, so a ends with neither, and the copy
    // made before must go on working without a's.
    EXPECT_EQ(a.CascadeState, nullptr);
    EXPECT_EQ(a.StepTable, nullptr);
    EXPECT_NE(copy.GetCascadeState(b, nullptr, nullptr), nullptr);
}

} // namespace fourth_order_test
