/*
 * Checks the shaping entries that ZFilterKernelTable hands out, from the choice of an entry to the
 * samples it writes, for the generic, AVX2 and AVX-512 bodies. TableBodies lists the bodies the
 * processor can run, Entry turns a curve type and a form into a table lookup, and RunEntry calls
 * the result on guarded arrays, once out of place and once in place. The tests then compare the
 * output with values worked out by hand, with another body, or with numpy and scipy through a text
 * file handed to a Python script. Plain entries must leave ZShapingState alone, while antialiased
 * ones carry it from call to call, so tests of the latter pass their own state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/filters/ZShaping.h"
#include "dsp/filters/ZShapingEntries.inc"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/support/TempFolder.h"

// The AVX-512 bodies built on the emulation layer (ZShaping_avx512_testlib.cpp).
namespace kernels::avx512_emulated {
// A function declaration, not an object: ZFilterKernelTableKernel is a function type, and the
// tests use the address of this function beside the pointers that Bodies() returns.
ZFilterKernelTableKernel ZFilterKernelTable;
// Declares the entries of each curve group in this namespace, so that ROWS can name them and the
// square-weight test can call the kernels behind them directly.
TZ_SHAPING_GROUP_BODIES(T0)
TZ_SHAPING_GROUP_BODIES(T1)
TZ_SHAPING_GROUP_BODIES(T2)
TZ_SHAPING_GROUP_BODIES(T3)
TZ_SHAPING_GROUP_BODIES(T4)
TZ_SHAPING_GROUP_BODIES(T5)
TZ_SHAPING_GROUP_BODIES(T6)
} // namespace kernels::avx512_emulated

namespace shaping_test {

constexpr double kPi = 3.141592653589793;
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();

// The initialisation is positional, so the arguments must stay in the order of the struct's
// fields, with the three unread floats between S and O.
ZShapingParameters Record(float W, float K, float S, float O, float C, float I, float A, float F) {
    // The unread fields hold NaN: a form that read them would show it.
    return ZShapingParameters{W, K, S, {kNaNF, kNaNF, kNaNF}, O, C, I, A, F};
}

// A table function with the name that failure messages print for it.
struct TableBody {
    std::string label;
    ZFilterKernelTableKernel* table;
};

// Every table body this processor can run, and the emulated AVX-512 one.
std::vector<TableBody> TableBodies() {
    // The generic body must stay first: WideBodiesAgreeWithTheGenericOnesInEveryPass takes
    // bodies[0] as its reference and compares the others with it.
    std::vector<TableBody> bodies = {{"generic", ZFilterKernelTable.Bodies().generic}};
    // The level is tested before the body is listed because the tests execute what is listed, and
    // a processor without the instructions would stop at the first of them.
    if (GetCPULevel() >= 8) bodies.push_back({"avx2", ZFilterKernelTable.Bodies().avx2});
    if (GetCPULevel() >= 9) bodies.push_back({"avx512", ZFilterKernelTable.Bodies().avx512});
    // Listed without a level test for AVX-512, so the logic of those kernels is also exercised on
    // processors that lack the instructions.
    bodies.push_back({"avx512-emulated", &kernels::avx512_emulated::ZFilterKernelTable});
    return bodies;
}

// Finds the entry for a form by way of the table's switches (antialias, knee, fold), so the tests
// go through the same lookup as any other caller.
ShapingKernelEntry* Entry(ZFilterKernelTableKernel* table, uint32_t type, ZShapingForm form) {
    // The antialiased entry has no knee or fold variants; MapsSwitchesAndCurveTypesInEveryBody
    // checks that the table ignores those switches here.
    if (form == kShapingAntialiased) return table(1, 0, 0, type);
    // Relies on the plain forms being numbered clip, fold, knee clip, knee fold in a row. Knee
    // fold gives plain = 3, hence knee on (3 >= 2) and fold on (3 & 1); knee clip gives 2, hence
    // knee on and fold off.
    const int plain = form - kShapingClip;
    return table(0, plain >= 2, plain & 1, type);
}

// Runs an entry on guarded arrays; a plain entry also in place, which must
// give the same, and must leave the state alone.
std::vector<float> RunEntry(ShapingKernelEntry* entry, const ZShapingParameters& p,
                            const std::vector<float>& in, ZShapingState* state = nullptr,
                            bool againstEnd = true) {
    const int32_t n = (int32_t)in.size();
    // Input and output lie in separate regions, so the first run is truly out of place and its
    // input is still intact for the second.
    kt::GuardedRegion outRegion(sizeof(float) * (n + 1)), inRegion(sizeof(float) * (n + 1));
    float* out = outRegion.Place<float>(n, againstEnd);
    float* src = inRegion.Place<float>(n, againstEnd);
    std::copy(in.begin(), in.end(), src);
    ZShapingState own{0, 0, 0};
    ZShapingState* s = state ? state : &own;
    // Two copies with different uses: before is what a plain entry's state is compared with, and
    // copy lets the in-place run start from the same state as the first one.
    const ZShapingState before = *s;
    ZShapingState copy = *s;
    // Only this run advances the caller's state. The in-place run below works on copy; given s, it
    // would start where this one ended, and an antialiased entry would give other samples.
    entry(&p, s, src, out, n);
    std::vector<float> result(out, out + n);
    entry(&p, &copy, src, src, n);
    EXPECT_EQ(kt::FirstDifferenceAt(src, result), -1) << "in place";
    // With no state passed the entry is taken to be a plain one. A test of an antialiased entry
    // must therefore pass a state, or this check would fail as soon as the entry updates it.
    if (!state) {
        EXPECT_EQ(std::memcmp(&before, s, sizeof before), 0) << "a plain entry changed the state";
    }
    return result;
}

// --- The table -------------------------------------------------------------

TEST(ShapingTable, MapsSwitchesAndCurveTypesInEveryBody) {
    // The switches are bytes of which any nonzero value means on, so 2 and 255 must select the
    // same entry as 1.
    const uint8_t switches[] = {0, 1, 2, 255};
    // Types 0 to 6 have entries of their own, 7 and 8 are second numbers for two of them, and 9
    // and the largest value lie outside the table.
    const uint32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFFFFFFu};
    for (const TableBody& body : TableBodies()) {
        std::set<ShapingKernelEntry*> distinct;
        for (uint32_t type : types) {
            for (uint8_t aa : switches)
                for (uint8_t knee : switches)
                    for (uint8_t fold : switches) {
                        ShapingKernelEntry* got = body.table(aa, knee, fold, type);
                        // Out-of-range types must give null whatever the switches say, so that a
                        // caller can detect them.
                        if (type > 8) {
                            EXPECT_EQ(got, nullptr) << body.label << " type " << type;
                            continue;
                        }
                        // Type 7 shares the entries of type 1, and type 8 those of type 6.
                        const uint32_t same = type == 7 ? 1 : type == 8 ? 6 : type;
                        // Antialiasing overrides the other two switches. For example (0, 255, 2)
                        // must equal (0, 1, 1), while (2, 255, 0) must equal (1, 0, 0).
                        ShapingKernelEntry* expected =
                            aa ? body.table(1, 0, 0, same) : body.table(0, knee != 0, fold != 0, same);
                        EXPECT_EQ(got, expected)
                            << body.label << " " << +aa << +knee << +fold << " type " << type;
                        ASSERT_NE(got, nullptr);
                        distinct.insert(got);
                    }
        }
        // Seven groups of one antialiased and four plain entries make 35. A smaller count would
        // mean that two combinations share an entry the comparisons above cannot tell apart, since
        // both of their sides come from the same table.
        EXPECT_EQ(distinct.size(), 35u) << body.label;
    }
}

// Expands to the initialiser of a [7][5] array: one row for each curve group and, within a row,
// one entry for each form, in the order of the ZShapingForm values that later index it.
#define ROWS(body)                                                                                           \
    {                                                                                                        \
        TZ_SHAPING_ROW_IN(body, T0), TZ_SHAPING_ROW_IN(body, T1), TZ_SHAPING_ROW_IN(body, T2),               \
            TZ_SHAPING_ROW_IN(body, T3), TZ_SHAPING_ROW_IN(body, T4), TZ_SHAPING_ROW_IN(body, T5),           \
            TZ_SHAPING_ROW_IN(body, T6)                                                                      \
    }

TEST(ShapingTable, EachBodyHandsOutItsOwnEntries) {
    ShapingKernelEntry* generic[7][5] = ROWS(kernels::generic);
    // Taking the addresses of AVX2 and AVX-512 entries executes none of their instructions, so
    // these arrays can be built on any processor; only the table functions wait for the level
    // tests below.
    ShapingKernelEntry* avx2[7][5] = ROWS(kernels::avx2);
    ShapingKernelEntry* avx512[7][5] = ROWS(kernels::avx512);
    ShapingKernelEntry* emulated[7][5] = ROWS(kernels::avx512_emulated);
    struct Body {
        ZFilterKernelTableKernel* table;
        // Points to rows of five, which is what a [7][5] array decays to, so own[type][form] reads
        // as in the array.
        ShapingKernelEntry* (*own)[5];
    };
    std::vector<Body> bodies = {{ZFilterKernelTable.Bodies().generic, generic},
                                {&kernels::avx512_emulated::ZFilterKernelTable, emulated}};
    if (GetCPULevel() >= 8) bodies.push_back({ZFilterKernelTable.Bodies().avx2, avx2});
    if (GetCPULevel() >= 9) bodies.push_back({ZFilterKernelTable.Bodies().avx512, avx512});
    std::set<ShapingKernelEntry*> all;
    for (const Body& body : bodies) {
        for (uint32_t type = 0; type < 7; ++type)
            for (int form = kShapingAntialiased; form <= kShapingKneeFold; ++form) {
                EXPECT_EQ(Entry(body.table, type, (ZShapingForm)form), body.own[type][form])
                    << type << " " << form;
                all.insert(body.own[type][form]);
            }
    }
    // No entry may be shared between bodies: two bodies give 70 different pointers, four give 140.
    // The comparison above would still pass if two bodies named the same function.
    EXPECT_EQ(all.size(), 35 * bodies.size());
}

// --- The plain entries -------------------------------------------------------

TEST(ShapingEntries, SquareWeightChoosesTheKernelAboveOneHundredMillionth) {
    const float nearest = 1e-8f; // converts to a double just below 1e-8
    ASSERT_LT((double)nearest, 1e-8);
    // The two floats lie on either side of the double 1e-8, at about 9.99999994e-9 and
    // 1.00000008e-8, so they pin the threshold to the last float step.
    const float above = std::nextafter(nearest, 1.0f);
    struct Case {
        float S;
        bool withSquare;
    };
    // Zero, negative and NaN weights all fail a greater-than comparison and so take the kernel
    // without the square term. A test written the other way round would send NaN to the wrong
    // kernel.
    const Case cases[] = {{nearest, false}, {above, true},  {0.5f, true},
                          {0.0f, false},    {-0.2f, false}, {kNaNF, false}};
    struct Kernels {
        ShapingKernelEntry* entry;
        ZShapingKernel *with, *without;
    };
    // One clip, one knee fold and one fold entry, taken from the generic and the emulated body so
    // that no level test is needed.
    const Kernels sets[] = {
        {kernels::generic::ShapingT0Clip, kernels::generic::ShapingT0ClipWithSquare,
         kernels::generic::ShapingT0ClipNoSquare},
        {kernels::generic::ShapingT5KneeFold, kernels::generic::ShapingT5KneeFoldWithSquare,
         kernels::generic::ShapingT5KneeFoldNoSquare},
        {kernels::avx512_emulated::ShapingT2Fold, kernels::avx512_emulated::ShapingT2FoldWithSquare,
         kernels::avx512_emulated::ShapingT2FoldNoSquare},
    };
    std::vector<float> in;
    // Covers -2.6 to 2.6, so samples fall below the knee, between knee and 1, and beyond 1. The 27
    // samples make a block of 16, a block of 8 and a remainder of 3.
    for (int i = 0; i < 27; ++i)
        in.push_back(-2.6f + 0.2f * (float)i);
    for (const Kernels& k : sets) {
        for (const Case& c : cases) {
            // A large weight makes the two kernels differ clearly; the kernel
            // the entry picks gets the record's own weight.
            const ZShapingParameters p = Record(0.9f, 0.3f, c.S, 0.8f, 0.7f, 1.2f, 1.1f, 1 / 0.7f);
            const std::vector<float> got = RunEntry(k.entry, p, in);
            std::vector<float> want(in.size());
            (c.withSquare ? k.with : k.without)(&p, want.data(), in.data(), (int32_t)in.size());
            // The entry only chooses a kernel, so its output must match that kernel's bit for bit;
            // no tolerance is allowed.
            EXPECT_EQ(kt::FirstDifferenceAt(got.data(), want), -1) << "S " << c.S;
        }
    }
}

// One input sample and the output it must give for one curve and form; the remaining parameters
// are fixed by the test.
struct KnownPoint {
    uint32_t type;
    ZShapingForm form;
    float K, I, F, x;
    double expected;
};

// Values from the curves' definitions, with W = A = O = 1, no square term and
// C = 0.7; K, I and F as given.
TEST(ShapingEntries, CurvesGiveTheirValuesInEveryPassOfEveryBody) {
    const float h = (float)(kPi / 2);
    // The value for K = 0.5 and x = 0.75: the sample is 0.25 beyond the knee, the sine gives
    // sin(pi/2 * 0.25) = sin(pi/8), and the knee is added back.
    const double s8 = std::sin(kPi / 8) + 0.5;
    // Clip gives C from magnitude 1 on, so 1.0 already yields 0.7. Fold runs a triangle instead:
    // 1.5 acts as 0.5, 2 as 0 and -3 as -1. Below the knee the input passes unchanged, as with
    // -1.2 and K = 1.5. Knee fold scales the excess, folds it and scales it back: 1.25 with K =
    // 0.5 and F = 2 gives (1.25 - 0.5) * 2 = 1.5, folded 0.5, times 0.5 = 0.25, the same as for
    // 0.75.
    const KnownPoint points[] = {
        {0, kShapingClip, 0, h, 1, 0.5f, std::sqrt(0.5)},
        {0, kShapingClip, 0, h, 1, -0.5f, -std::sqrt(0.5)},
        {0, kShapingClip, 0, h, 1, 1.0f, 0.7},
        {0, kShapingClip, 0, h, 1, -1.5f, -0.7},
        {0, kShapingFold, 0, h, 1, 1.5f, std::sqrt(0.5)},
        {0, kShapingFold, 0, h, 1, 2.0f, 0},
        {0, kShapingFold, 0, h, 1, -3.0f, -1},
        {0, kShapingKneeClip, 0.5f, h, 1, 0.25f, 0.25},
        {0, kShapingKneeClip, 0.5f, h, 1, 0.75f, s8},
        {0, kShapingKneeClip, 1.5f, h, 1, -1.2f, -1.2f},
        {0, kShapingKneeFold, 0.5f, h, 2, 0.75f, s8},
        {0, kShapingKneeFold, 0.5f, h, 2, 1.25f, s8},
        {1, kShapingClip, 0, 1, 1, 0.5f, 0.5 - 0.15 * 0.25 - 0.15 * 0.125},
        {7, kShapingClip, 0, 1, 1, -0.5f, -(0.5 - 0.15 * 0.25 - 0.15 * 0.125)},
        {1, kShapingKneeClip, 0.5f, 1, 1, 0.5f, 0.5},
        {1, kShapingFold, 0, 1, 1, 1.0f, 0.7},
        {2, kShapingClip, 0, 1, 1, 0.5f, 0.75},
        {2, kShapingClip, 0, 1, 1, 1.0f, 0.7},
        {2, kShapingKneeClip, 0.5f, 1, 1, 0.5f, 0.5},
        {2, kShapingFold, 0, 1, 1, 2.5f, 0.75},
        {2, kShapingKneeFold, 0.5f, 1, 2, 1.25f, 1 - 0.75 * 0.75 + 0.5},
        {3, kShapingClip, 0, 1, 1, 0.5f, 0.4},
        {3, kShapingClip, 0, 2, 1, 0.5f, 0.25},
        {3, kShapingFold, 0, 1, 1, 1.0f, 0.5},
        {3, kShapingFold, 0, 1, 1, 2.5f, 0.4},
        {3, kShapingFold, 0, 1, 1, 2.0f, 0},
        {3, kShapingKneeClip, 0.5f, 1, 1, 0.75f, 0.25 / 1.0625 + 0.5},
        {4, kShapingClip, 0, (float)kPi, 1, 0.5f, std::tanh(kPi / 2)},
        {4, kShapingFold, 0, (float)kPi, 1, 3.0f, std::tanh(kPi)},
        {4, kShapingKneeClip, 0.5f, (float)kPi, 1, 0.75f, std::tanh(kPi / 4) + 0.5},
        {4, kShapingKneeFold, 0.5f, (float)kPi, 2, 1.25f, std::tanh(kPi / 4) + 0.5},
        {5, kShapingClip, 0, 3, 1, 1.0f / 3, 7.0 / 9},
        {5, kShapingClip, 0, 3, 1, -0.5f, -1.5 * 29.25 / 47.25},
        {5, kShapingFold, 0, 3, 1, 2.75f, 2.25 * (2.25 * 2.25 + 27) / (9 * 2.25 * 2.25 + 27)},
        {5, kShapingFold, 0, 3, 1, 3.0f, 1},
        {5, kShapingKneeClip, 0.5f, 3, 1, 0.75f, 0.75 * (0.5625 + 27) / (9 * 0.5625 + 27) + 0.5},
        {6, kShapingClip, 0, 1, 1, 0.5f, std::atan(0.5)},
        {8, kShapingFold, 0, 1, 1, 3.0f, kPi / 4},
        {6, kShapingKneeFold, 0.5f, 1, 2, 0.75f, std::atan(0.25) + 0.5},
        {8, kShapingKneeFold, 0.5f, 1, 2, -1.25f, -(std::atan(0.25) + 0.5)},
    };
    for (const TableBody& body : TableBodies()) {
        for (const KnownPoint& k : points) {
            const ZShapingParameters p = Record(1, k.K, 0, 1, 0.7f, k.I, 1, k.F);
            ShapingKernelEntry* entry = Entry(body.table, k.type, k.form);
            // The lengths are chosen around the block sizes, so that samples land in the blocks of
            // 16, the smaller blocks and the remainder. With all samples equal, each position must
            // give the same expected value.
            for (int32_t n : {1, 3, 4, 7, 8, 15, 16, 17, 27}) {
                const std::vector<float> out = RunEntry(entry, p, std::vector<float>((size_t)n, k.x));
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(out[i], k.expected, 4e-7 * (1 + std::fabs(k.expected)))
                        << body.label << " type " << k.type << " form " << k.form << " x " << k.x
                        << " sample " << i << " of " << n;
            }
        }
    }
}

TEST(ShapingEntries, WetAmountZeroPassesTheInputAndNegativeZeroShapesAsPositive) {
    std::vector<float> in;
    for (int i = 0; i < 27; ++i)
        in.push_back(-2.7f + 0.21f * (float)i);
    for (const TableBody& body : TableBodies()) {
        for (uint32_t type = 0; type < 9; ++type)
            for (int form = kShapingClip; form <= kShapingKneeFold; ++form) {
                ShapingKernelEntry* entry = Entry(body.table, type, (ZShapingForm)form);
                // With W = 0 the shaped part must vanish entirely, so the output is compared with
                // the input by bits although the curve parameters are far from neutral.
                const std::vector<float> same =
                    RunEntry(entry, Record(0, 0.3f, 0.5f, 0.9f, 0.8f, 1.3f, 1.1f, 1 / 0.7f), in);
                EXPECT_EQ(kt::FirstDifferenceAt(same.data(), in), -1)
                    << body.label << " " << type << " " << form;
                // A zero shapes to +g(0), so with the square term the output
                // is +0 for either zero (g(0) = 0 for every curve at K = 0).
                const std::vector<float> zeros =
                    RunEntry(entry, Record(1, 0, 0.5f, 1, 0.8f, 1.3f, 1.1f, 1), std::vector<float>(5, -0.0f));
                // Compares bits because -0.0f == 0.0f holds, and an ordinary comparison would
                // accept a zero with the wrong sign.
                for (float z : zeros)
                    EXPECT_TRUE(kt::SameBits(z, 0.0f))
                        << body.label << " " << type << " " << form << ": " << z;
            }
    }
}

// A record whose FoldScale is not 1 / (1 - KneeLevel): magnitudes between
// the knee and 1 are not folded, in the vector blocks as in the remainder, so
// the same sample gives the same output wherever it stands.
TEST(ShapingEntries, KneeFoldLeavesMagnitudesUpToOneUnfoldedInEveryPass) {
    for (const TableBody& body : TableBodies()) {
        for (uint32_t type = 0; type < 7; ++type) {
            // F = 3 where 1 / (1 - K) would be 2. At 0.75 the scaled excess is 0.25 * 3 = 0.75; a
            // pass that folded it would scale it back to 0.375 instead of the true excess 0.25,
            // and the curves would show the difference.
            const ZShapingParameters p = Record(1, 0.5f, 0, 1, 0.7f, 1.1f, 1, 3.0f);
            const std::vector<float> out =
                RunEntry(Entry(body.table, type, kShapingKneeFold), p, std::vector<float>(27, 0.75f));
            // Knee clip serves as the reference because 0.75 is below 1, where nothing is clipped
            // and the two forms must agree.
            const std::vector<float> one = RunEntry(Entry(body.table, type, kShapingKneeClip), p, {0.75f});
            for (int i = 0; i < 27; ++i)
                EXPECT_NEAR(out[i], one[0], 1e-6) << body.label << " type " << type << " sample " << i;
        }
    }
}

// Magnitudes at and beyond 2^31 fold to 0 in every pass (the processor's
// truncation gives -2^31, an even number, and the fraction is 0), so the
// curves give g(0) = 0 there; NaN stays NaN.
TEST(ShapingEntries, FoldsOfHugeMagnitudesGiveTheCurveAtZero) {
    // Nine inputs, so that a block of 8 is filled and one sample is left for the remainder. The
    // first value is exactly 2^31, the smallest magnitude concerned.
    const std::vector<float> in = {2147483648.0f, -3e9f, 1e30f,  -std::numeric_limits<float>::max(),
                                   2147483648.0f, 4e9f,  -1e20f, 1e38f,
                                   2147483648.0f};
    for (const TableBody& body : TableBodies()) {
        for (uint32_t type = 0; type < 7; ++type) {
            const std::vector<float> fold =
                RunEntry(Entry(body.table, type, kShapingFold), Record(1, 0, 0, 1, 0.7f, 1, 1, 1), in);
            // An exact comparison, but one that accepts a zero of either sign.
            for (size_t i = 0; i < in.size(); ++i)
                EXPECT_EQ(fold[i], 0.0f) << body.label << " type " << type << " at " << in[i];
            // Knee fold with K = 0: t = TriangleFold(a) (1 - 0), again 0.
            const std::vector<float> knee =
                RunEntry(Entry(body.table, type, kShapingKneeFold), Record(1, 0, 0, 1, 0.7f, 1, 1, 1), in);
            for (size_t i = 0; i < in.size(); ++i)
                EXPECT_EQ(knee[i], 0.0f) << body.label << " type " << type << " at " << in[i];
        }
    }
}

// Random records and inputs in [-3, 3] (with the knee, fold and ceiling
// boundaries themselves), every form, both kernels, the block lengths of
// every pass: each wide body against the generic one, within a few units in
// the last place of the terms (the sine's approximation is within 1e-7).
TEST(ShapingEntries, WideBodiesAgreeWithTheGenericOnesInEveryPass) {
    // A fixed seed, so a failure comes back with the same inputs on the next run.
    std::mt19937 rng(47);
    std::uniform_real_distribution<float> unit(0, 1), signal(-3, 3);
    const std::vector<TableBody> bodies = TableBodies();
    for (int trial = 0; trial < 12; ++trial) {
        // Keeping K below 0.8 keeps the fold scale 1 / (1 - K) below about 5; it would grow
        // without bound as K nears 1.
        const float K = 0.8f * unit(rng);
        // Trials 0, 3, 6 and 9 have no square term and so reach the kernels without it; the others
        // reach the kernels with it.
        const float S = trial % 3 == 0 ? 0.0f : unit(rng);
        const ZShapingParameters p = Record(unit(rng), K, S, 0.5f + unit(rng), unit(rng),
                                            0.5f + 2 * unit(rng), 0.5f + unit(rng), 1 / (1 - K));
        for (int32_t n : {1, 3, 4, 7, 8, 15, 16, 17, 27, 40}) {
            std::vector<float> in((size_t)n);
            for (float& x : in)
                x = signal(rng);
            const float edges[] = {K, -K, 1, -1, 0, 2, -3};
            // The stride of 5 scatters the boundary values over the passes: for n = 27 they go to
            // 0, 5, 10, 15, 20, 25 and 3, for n = 8 to 0, 5, 2, 7, 4, 1 and 6. The condition e < n
            // limits how many are placed in short blocks.
            for (int e = 0; e < 7 && e < n; ++e)
                in[(size_t)(e * 5 % n)] = edges[e];
            for (uint32_t type = 0; type < 9; ++type)
                for (int form = kShapingClip; form <= kShapingKneeFold; ++form) {
                    const std::vector<float> ref =
                        RunEntry(Entry(bodies[0].table, type, (ZShapingForm)form), p, in);
                    for (size_t b = 1; b < bodies.size(); ++b) {
                        // The last argument alternates between bodies, so the arrays are placed at
                        // the end of their regions for some bodies and at the start for others.
                        const std::vector<float> out = RunEntry(
                            Entry(bodies[b].table, type, (ZShapingForm)form), p, in, nullptr, b % 2 == 0);
                        for (int32_t i = 0; i < n; ++i)
                            ASSERT_NEAR(out[i], ref[i], 1e-6 * (1 + std::fabs(in[i]) + std::fabs(ref[i])))
                                << bodies[b].label << " type " << type << " form " << form << " count " << n
                                << " sample " << i << " x " << in[i];
                    }
                }
        }
    }
}

// The AVX-512 body (emulated) against the AVX2 body: the same operations per
// lane, so the same bits, except in the vector blocks where a curve names a
// difference: P - P e^2 in the blocks of 16 of the T2 fold kernels, the
// reciprocal estimates of T3 to T6 (14-bit in the blocks of 16; the
// emulation's may be exact) and the tangent's exponential (T4). The remainder
// and the antialiased entries agree bit for bit.
TEST(ShapingEntries, Avx512BodiesGiveTheBitsOfTheAvx2Bodies) {
    if (GetCPULevel() < 8) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(48);
    std::uniform_real_distribution<float> unit(0, 1), signal(-3, 3);
    for (int trial = 0; trial < 6; ++trial) {
        const float K = 0.8f * unit(rng);
        // Odd trials draw a square weight and even ones set it to 0, so both kernels behind each
        // plain entry are compared.
        const ZShapingParameters p = Record(unit(rng), K, trial % 2 ? unit(rng) : 0.0f, 0.5f + unit(rng),
                                            unit(rng), 0.5f + 2 * unit(rng), 0.5f + unit(rng), 1 / (1 - K));
        for (int32_t n = 1; n <= 40; ++n) {
            std::vector<float> in((size_t)n);
            for (float& x : in)
                x = signal(rng);
            for (uint32_t type = 0; type < 7; ++type)
                for (int form = kShapingAntialiased; form <= kShapingKneeFold; ++form) {
                    // Both bodies start from the same nonzero state, so an entry that ignored or
                    // reordered its fields would give different samples from the first one on.
                    ZShapingState s1{0.1, 0.2, 0.3}, s2 = s1;
                    const bool stateful = form == kShapingAntialiased;
                    const std::vector<float> ref =
                        RunEntry(Entry(ZFilterKernelTable.Bodies().avx2, type, (ZShapingForm)form), p, in,
                                 stateful ? &s1 : nullptr);
                    const std::vector<float> out = RunEntry(
                        Entry(&kernels::avx512_emulated::ZFilterKernelTable, type, (ZShapingForm)form), p, in,
                        stateful ? &s2 : nullptr, false);
                    // Samples from this index on must have identical bits; those before it only
                    // have to be close. 0 demands identity throughout.
                    int32_t exactFrom = 0;
                    // These curves use estimates in the vector blocks only. For n = 27 this gives
                    // 24, so the last three samples, which come from the remainder, must still be
                    // identical.
                    if (!stateful && type >= 3) exactFrom = n / 4 * 4;
                    // Here only the blocks of 16 differ: n = 27 gives 16, and samples 16 to 26
                    // must be identical.
                    if (type == 2 && form == kShapingFold) exactFrom = n / 16 * 16;
                    for (int32_t i = 0; i < n; ++i) {
                        if (i < exactFrom) {
                            EXPECT_NEAR(out[i], ref[i], 1e-6 * (1 + std::fabs(ref[i]) + std::fabs(in[i])));
                        } else {
                            ASSERT_TRUE(kt::Identical(out[i], ref[i]))
                                << "type " << type << " form " << form << " count " << n << " sample " << i;
                        }
                    }
                    // For antialiased entries the final states must agree to the bit, or later
                    // calls would drift apart. For plain entries neither state was passed on, so
                    // both still hold their starting values.
                    EXPECT_EQ(std::memcmp(&s1, &s2, sizeof s1), 0);
                }
        }
    }
}

// --- The antialiased entries -------------------------------------------------

struct KnownMean {
    // Two input samples and the mean of the curve between them. The first output also depends on
    // the starting state, so only the second is checked.
    uint32_t type;
    float x0, x1;
    double expected; // the second output
};

TEST(ShapingAntialiased, GivesTheMeanOfTheHeldCurveOverEachStep) {
    // Beyond magnitude 1 most curves hold their end value: type 0 from 2 to 3 gives 1, and from 0
    // to 1 the mean of the quarter sine, 2 / pi. Steps from -2 to 2 give 0 because the curves are
    // odd. Type 1 is held at its peak instead, where 1 - 0.3x - 0.45x^2 = 0: x is about 1.194 and
    // the value about 0.72482.
    const KnownMean means[] = {
        {0, 0, 0.5f, (1 - std::cos(kPi / 4)) / (kPi / 4)},
        {0, 0, 1, 2 / kPi},
        {0, 2, 3, 1},
        {0, -2, 2, 0},
        {1, 2, 3, 0.7248232177119183},
        {7, -2, 2, 0},
        {2, 0, 0.5f, 0.25 / 0.5 - 0.125 / 3 / 0.5},
        {2, -3, -2, -1},
        {3, 0, 0.5f, std::log(1.25)},
        {3, 0, 1, 0.5 * std::log(2.0)},
        {3, 2, 3, 0.5},
        {4, 0, 0.5f, std::log(std::cosh(kPi / 2)) / (kPi / 2)},
        {4, 0, 1, std::log(std::cosh(kPi)) / kPi},
        {4, 1, 3, std::tanh(kPi)},
        {5, 0, 1.0f / 3, 1.0 / 18 + 4.0 / 3 * std::log(4.0 / 3)},
        {5, 2, 3, 1},
        {5, -2, 2, 0},
        {6, 0, 0.5f, std::atan(kPi) - std::log(1 + kPi * kPi) / (2 * kPi)},
        {6, 2, 3, 1.4129651365067377},
        {8, -2, 2, 0},
    };
    for (const TableBody& body : TableBodies()) {
        for (const KnownMean& k : means) {
            ZShapingState state{0, 0, 0};
            // K, C, I, A and F are set to values that appear in none of the expected results, so
            // an antialiased entry that used them would miss its mean.
            const std::vector<float> out =
                RunEntry(Entry(body.table, k.type, kShapingAntialiased), Record(1, 0.3f, 0, 1, 0.2f, 5, 3, 2),
                         {k.x0, k.x1}, &state);
            EXPECT_NEAR(out[1], k.expected, 2.5e-7 * (1 + std::fabs(k.expected)))
                << body.label << " type " << k.type << " " << k.x0 << " " << k.x1;
        }
    }
}

TEST(ShapingAntialiased, CarriesItsStateAcrossCallsAndRepeatsTheLastQuotient) {
    std::mt19937 rng(49);
    std::uniform_real_distribution<float> signal(-2.5f, 2.5f);
    std::vector<float> in(27);
    for (float& x : in)
        x = signal(rng);
    // Samples 20 to 22 repeat sample 19, so their steps are zero and a difference quotient would
    // be 0 / 0; the entry has to reuse the last one.
    in[20] = in[21] = in[22] = in[19];
    const ZShapingParameters p = Record(0.7f, 0.3f, 0.4f, 0.9f, 0.2f, 5, 3, 2);
    for (const TableBody& body : TableBodies()) {
        for (uint32_t type = 0; type < 7; ++type) {
            ShapingKernelEntry* entry = Entry(body.table, type, kShapingAntialiased);
            ZShapingState whole{0.25, 0.01, 0.5};
            const std::vector<float> all = RunEntry(entry, p, in, &whole);
            // The cuts leave 26, 23, 14 and 1 samples for the second call, so the state is handed
            // over at different places relative to the blocks.
            for (int32_t split : {1, 4, 13, 26}) {
                ZShapingState parts{0.25, 0.01, 0.5};
                std::vector<float> first =
                    RunEntry(entry, p, std::vector<float>(in.begin(), in.begin() + split), &parts);
                const std::vector<float> second =
                    RunEntry(entry, p, std::vector<float>(in.begin() + split, in.end()), &parts);
                first.insert(first.end(), second.begin(), second.end());
                // The cut must not show at all: the joined samples match the single run by bits,
                // and so does the state left behind.
                EXPECT_EQ(kt::FirstDifferenceAt(first.data(), all), -1) << body.label << " type " << type;
                EXPECT_EQ(std::memcmp(&parts, &whole, sizeof parts), 0);
            }
            // Repeated inputs repeat the quotient of the last change.
            EXPECT_EQ(all[20], all[19]);
            EXPECT_EQ(all[22], all[19]);
            // Nothing to do: nothing written, the state kept.
            for (int32_t n : {0, -5}) {
                // Called directly rather than through RunEntry, which takes its count from a
                // vector and could not pass -5. The sentinel reveals a write to the output, the
                // copied state an update.
                ZShapingState kept = whole;
                float sentinel = 12.5f;
                entry(&p, &kept, in.data(), &sentinel, n);
                EXPECT_EQ(sentinel, 12.5f);
                EXPECT_EQ(std::memcmp(&kept, &whole, sizeof kept), 0);
            }
        }
    }
}

// --- Independent references ----------------------------------------------------

std::string Python() {
    // Prefers the system's interpreter to whichever python3 comes first on the PATH, since
    // distribution packages of numpy and scipy are installed for the former.
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

void Line(std::ostringstream& out, const std::vector<float>& values) {
    char number[40];
    for (float v : values) {
        // Nine significant digits identify a float uniquely, so the script reads back the exact
        // values that went in and came out.
        std::snprintf(number, sizeof number, "%.9g ", (double)v);
        out << number;
    }
    out << "\n";
}

// Every plain form of every group on a dense grid in [-3, 3] against the
// curve formulas in double (numpy), and every antialiased entry on a random
// walk against the mean of its held curve over each step (scipy's quad), for
// every body.
TEST(ShapingReference, KernelsMatchNumpyAndScipy) {
    // Tries the imports first, so a machine without these modules skips the test instead of
    // reporting a mismatch. Any nonzero status, including a missing interpreter, leads to the
    // skip.
    if (std::system((Python() + " -c 'import numpy, scipy.integrate' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-numpy or python3-scipy missing";
    std::vector<float> grid;
    // 3001 points at steps of 0.002, among them 0 and the whole numbers where clipping and folding
    // change branch.
    for (int i = -1500; i <= 1500; ++i)
        grid.push_back((float)i / 500.0f);
    std::mt19937 rng(50);
    std::uniform_real_distribution<float> signal(-3, 3);
    std::vector<float> walk(600);
    for (float& x : walk)
        x = signal(rng);
    const float K = 0.3f;
    // The first record has a square weight and the second has none, which covers both kernels.
    // Each fold scale is 1 / (1 - K) for its own knee.
    const ZShapingParameters records[] = {
        Record(0.8f, K, 0.4f, 0.9f, 0.85f, 1.3f, 1.1f, 1 / (1 - K)),
        Record(1.0f, 0.55f, 0.0f, 1.2f, 0.6f, 2.1f, 0.7f, 1 / (1 - 0.55f)),
    };
    std::ostringstream out;
    char header[300];
    for (const TableBody& body : TableBodies()) {
        for (uint32_t type = 0; type < 7; ++type) {
            for (const ZShapingParameters& p : records) {
                for (int form = kShapingClip; form <= kShapingKneeFold; ++form) {
                    // Each plain case is three lines: this header with label, type, form and the
                    // eight parameters, then the inputs, then the outputs. The script reads this
                    // layout, so a change here needs the same change there.
                    std::snprintf(header, sizeof header,
                                  "## plain %s/%u/%d %u %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n",
                                  body.label.c_str(), type, form, type, form, p.WetAmount, p.KneeLevel,
                                  p.SquareWeight, p.OutputScale, p.CeilingLevel, p.InputScale,
                                  p.CurveAmplitude, p.FoldScale);
                    out << header;
                    Line(out, grid);
                    // In calls of 27 samples, so that every pass of every body
                    // (the remainder too) covers the grid throughout.
                    std::vector<float> result;
                    // 3001 = 111 * 27 + 4, so the last call has only 4 samples; std::min keeps its
                    // end inside the grid.
                    for (size_t at = 0; at < grid.size(); at += 27) {
                        const std::vector<float> part(grid.begin() + (ptrdiff_t)at,
                                                      grid.begin() +
                                                          (ptrdiff_t)std::min(at + 27, grid.size()));
                        const std::vector<float> shaped =
                            RunEntry(Entry(body.table, type, (ZShapingForm)form), p, part);
                        result.insert(result.end(), shaped.begin(), shaped.end());
                    }
                    Line(out, result);
                }
                ZShapingState state{0, 0, 0};
                // Carries only the three parameters that matter to an antialiased entry; the curve
                // itself follows from the type.
                std::snprintf(header, sizeof header, "## antialiased %s/%u %u %.9g %.9g %.9g\n",
                              body.label.c_str(), type, type, p.WetAmount, p.SquareWeight, p.OutputScale);
                out << header;
                Line(out, walk);
                // The whole signal goes through in one call from a zero state, so the first step
                // is taken from that state and the later ones between neighbouring samples.
                Line(out, RunEntry(Entry(body.table, type, kShapingAntialiased), p, walk, &state));
            }
        }
    }
    // The folder object has to stay in scope until the script has finished reading the file
    // written into it.
    testsupport::TempFolder folder;
    const std::string file = folder.WriteFile("shaping.txt", out.str());
    // The single quotes keep paths with spaces together as one argument of the shell command.
    const std::string command = Python() + " '" + TESSARAY_SOURCE_DIR +
                                "/tests/dsp/filters/shaping_reference_check.py' '" + file + "'";
    // The comparison and its tolerances are the script's; only its exit status comes back, and 0
    // means that it accepted the cases.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace shaping_test
