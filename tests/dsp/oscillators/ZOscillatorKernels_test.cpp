#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZBoundedRamps.h"
#include "dsp/oscillators/ZOscillatorBlock.h"
#include "dsp/oscillators/ZOscillatorKernels.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/dsp/oscillators/WavetableTestSupport.h"

namespace oscillator_kernels_test {
using namespace oscillator_test;
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kUnit = 1.0 / 4294967295.0;

// The phase an oscillator hands back for a counter.
double CounterOf(double phase) {
    GuardedTable table(TableKind::Constant, true);
    return std::round(WavetableOscillatorLinearF(table.State(), nullptr, phase, 0.0, 0) / kUnit);
}

TEST(PhaseRamp, WritesTheCounterPhasesAndHandsBackTwentyFourBits) {
    ASSERT_EQ(AllBodies(PhaseRampF).back().label, "avx512 emulated");
    for (const auto& body : AllBodies(PhaseRampF)) {
        std::vector<float> out(4);
        EXPECT_EQ(body.body(out.data(), 0.25, 0.25, 4), 0.25) << body.label;
        EXPECT_EQ(out, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f})) << body.label;
        // A whole number of periods more changes nothing.
        std::vector<float> later(4);
        body.body(later.data(), 1.25, 0.25, 4);
        EXPECT_EQ(later, out) << body.label;
        // Backwards by a quarter period per sample.
        body.body(out.data(), 0.75, -0.25, 4);
        EXPECT_NEAR(out[1], 0.5f, 1e-7) << body.label;
        EXPECT_NEAR(out[3], 0.0f, 1e-7) << body.label;
        // Nothing written for a count of 0 or less: the start phase comes back.
        EXPECT_EQ(body.body(nullptr, 1.5, 0.25, 0), 0.5) << body.label;
        EXPECT_EQ(body.body(nullptr, 1.5, 0.25, -3), 0.5) << body.label;
    }
    EXPECT_EQ(CounterOf(0.25), 1073741823.0);
    // A negative fraction counts down from the end of the period.
    EXPECT_NEAR(CounterOf(-0.25), CounterOf(0.75), 2.0);
}

TEST(PhaseRamp, OutlandishPhasesGiveSomeCounter) {
    // Each of these would overflow a conversion to a 32-bit integer or be NaN;
    // under the sanitizers any undefined conversion fails the test.
    const double phases[] = {kNaN,          kInf,           -kInf,        1e300,           -1e300,
                             2147483648.25, -2147483648.75, 4294967296.5, 1099511627776.25};
    for (const auto& body : AllBodies(PhaseRampF)) {
        for (double phase : phases) {
            for (double step : phases) {
                std::vector<float> out(9);
                const double next = body.body(out.data(), phase, step, 9);
                EXPECT_TRUE(next >= 0 && next <= 1) << body.label << " " << phase << " " << step;
                for (float v : out)
                    EXPECT_TRUE(v >= 0 && v <= 1) << body.label;
            }
        }
    }
    EXPECT_EQ(CounterOf(kNaN), 0);
    EXPECT_EQ(CounterOf(kInf), 0);
    // Far beyond 2^31 only the fraction counts.
    EXPECT_EQ(CounterOf(1099511627776.25), 1073741823.0);
    EXPECT_NEAR(CounterOf(-2147483648.75), CounterOf(0.25), 2.0);
    // The edges of the period, where a phase stops being its own fraction.
    EXPECT_EQ(CounterOf(-0.0), 0);
    EXPECT_EQ(CounterOf(1.0), 0);
    EXPECT_EQ(CounterOf(std::nextafter(1.0, 0.0)), 4294967294.0);
    EXPECT_EQ(CounterOf(-1e-300), 0);
}

TEST(PhaseRampSync, ResetsBeforeTheSampleAtWhichSyncRises) {
    for (const auto& body : AllBodies(PhaseRampSyncF)) {
        const float sync[] = {-1, -1, 1, 1};
        std::vector<float> out(4);
        float last = 0;
        body.body(out.data(), sync, &last, 0.5, 0.125, 4, 1, 0);
        EXPECT_EQ(out, (std::vector<float>{0.5f, 0.625f, 0.0f, 0.125f})) << body.label;
        EXPECT_EQ(last, 1.0f) << body.label;
        const float zero[] = {0, 0};
        last = -1;
        body.body(out.data(), zero, &last, 0.5, 0.125, 2, 1, 0);
        EXPECT_EQ(out[0], 0.0f) << body.label;
        EXPECT_EQ(last, 0.0f) << body.label;
    }
}

// Groups of hold samples stop at count, even when count is no multiple of
// hold: out ends at a guard page. One sync value per group at e >> shift.
TEST(PhaseRampSync, GroupsStopAtTheCount) {
    kt::GuardedRegion region(sizeof(float) * 64);
    for (const auto& body : AllBodies(PhaseRampSyncF)) {
        for (int32_t count : {1, 5, 10, 11, 37}) {
            float* out = region.Place<float>(count, true);
            // Groups of 4 read sync[0], sync[4], ...: -1 throughout, no reset;
            // the odd entries, which would reset, are never looked at.
            std::vector<float> sync(40);
            for (int32_t i = 0; i < 40; ++i)
                sync[i] = i % 2 ? 1.0f : -1.0f;
            float last = -1;
            const double next = body.body(out, sync.data(), &last, 0.0, 0.01, count, 4, 0);
            for (int32_t i = 0; i < count; ++i)
                EXPECT_NEAR(out[i], std::fmod(0.01 * i, 1.0), 1e-6) << body.label << " " << i;
            EXPECT_NEAR(next, std::fmod(0.01 * count, 1.0), 1e-6) << body.label;
        }
        // With shift 2 the group at e reads sync[e >> 2]: the group at 4
        // reads sync[1] = 1 after -1 and resets.
        float* out = region.Place<float>(10, true);
        const float sync[] = {-1, 1, -1};
        float last = 0;
        body.body(out, sync, &last, 0.0, 0.01, 10, 4, 2);
        EXPECT_EQ(out[4], 0.0f) << body.label;
        EXPECT_NEAR(out[9], 0.05f, 1e-6) << body.label;
        EXPECT_EQ(last, -1.0f) << body.label;
    }
}

TEST(WavetableOscillator, ReadsAlongTheCounter) {
    for (bool againstEnd : {true, false}) {
        GuardedTable sine(TableKind::Sine, againstEnd);
        const float* T = sine.T();
        for (const auto& body : AllBodies(WavetableOscillatorLinearF)) {
            std::vector<float> out(9);
            EXPECT_EQ(body.body(sine.State(), out.data(), 0.0, 0.0, 9), 0.0) << body.label;
            for (float v : out)
                EXPECT_EQ(v, T[0]) << body.label;
            // Index 8191 at fraction 0, then halfway to the wrap.
            body.body(sine.State(), out.data(), PhaseOfExactCounter(0xFFF80000u), 0.0, 5);
            EXPECT_EQ(out[4], T[8191]) << body.label;
            body.body(sine.State(), out.data(), PhaseOfExactCounter(0xFFFC0000u), 0.0, 9);
            for (float v : out)
                EXPECT_FLOAT_EQ(v, 0.5f * (T[8191] + T[0])) << body.label;
        }
    }
}

// Every body of a phase-driven oscillator against the generic one, on
// phases and steps of both signs.
template <class Out>
void CompareOscillators(
    const ZKernel<double(const ZOscillatorState&, Out*, double, double, int32_t)>& kernel) {
    GuardedTable sine(TableKind::Sine, true);
    kt::GuardedRegion region(sizeof(Out) * 1100);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> phase(-3, 3), step(-0.3, 0.3);
    for (int32_t count : BlockCounts()) {
        const double p = phase(rng), s = step(rng) * (count % 3 == 0 ? 0.001 : 1);
        Out* out = region.Place<Out>(count, true);
        const double refNext = kernel.Bodies().generic(sine.State(), out, p, s, count);
        const std::vector<Out> ref(out, out + count);
        for (const auto& wide : WideBodies(kernel)) {
            EXPECT_EQ(wide.body(sine.State(), out, p, s, count), refNext) << wide.label;
            for (int32_t i = 0; i < count; ++i)
                ASSERT_TRUE(CloseAsFused(ref[i], out[i]))
                    << kernel.Name() << " " << wide.label << " count " << count << " at " << i << ": "
                    << ref[i] << " vs " << out[i];
        }
    }
}

TEST(WavetableOscillator, WideBodiesAgreeWithTheGenericOne) {
    CompareOscillators(WavetableOscillatorLinearF);
    CompareOscillators(WavetableOscillatorCubicF);
    CompareOscillators(WavetableOscillatorLinearD);
    CompareOscillators(WavetableOscillatorCubicD);
}

// Counters around the edges of the wide bodies' block reads: steps below one
// table entry a sample (whose blocks read a window of neighbouring samples)
// with the widest span a block can have, windows ending at the last guard or
// one past it, blocks that wrap at the table's end, a constant counter, and
// steps of one entry, backwards or huge (blocks read their pairs). Tables
// against guard pages on either side.
TEST(WavetableOscillator, WideBodiesAgreeAtTheEdgesOfTheirBlocks) {
    constexpr uint32_t kEntry = 1u << 19;
    struct Case {
        uint32_t c, d;
    };
    const Case cases[] = {
        {100 * kEntry + kEntry - 1, kEntry - 1},  // lanes 0 and 7 seven entries apart
        {8185 * kEntry, kEntry - 1},              // the window ends at the last guard
        {8185 * kEntry + kEntry - 1, kEntry - 1}, // lane 7 wraps to the table's start
        {8186 * kEntry, 3},                       // a window that would pass the last guard
        {0xFFFFFFFFu - 3 * 400000u, 400000u},     // a block wraps in its middle
        {0xFFFFFFFFu - 13, 1},
        {8191 * kEntry + 5, 0}, // constant, through the guard
        {77 * kEntry + 12345, 0},
        {5 * kEntry, kEntry},     // one entry a sample
        {3 * kEntry, 0u - 1000u}, // backwards, wrapping below 0
        {8190 * kEntry, 0u - (kEntry - 1)},
        {12345, 0x9E3779B9u}, // huge
    };
    for (bool againstEnd : {true, false}) {
        GuardedTable sine(TableKind::Sine, againstEnd);
        kt::GuardedRegion region(sizeof(float) * 300);
        for (const auto* kernel : {&WavetableOscillatorLinearF, &WavetableOscillatorCubicF}) {
            for (const Case& k : cases) {
                const double phase = PhaseOfExactCounter(k.c), step = PhaseOfExactCounter(k.d);
                for (int32_t count : BlockCounts()) {
                    if (count > 300) continue;
                    float* out = region.Place<float>(count, true);
                    const double refNext = kernel->Bodies().generic(sine.State(), out, phase, step, count);
                    const std::vector<float> ref(out, out + count);
                    for (const auto& wide : WideBodies(*kernel)) {
                        EXPECT_EQ(wide.body(sine.State(), out, phase, step, count), refNext) << wide.label;
                        for (int32_t i = 0; i < count; ++i)
                            ASSERT_TRUE(CloseAsFused(ref[i], out[i]))
                                << kernel->Name() << " " << wide.label << " counter " << k.c << " step "
                                << k.d << " count " << count << " at " << i << ": " << ref[i] << " vs "
                                << out[i];
                    }
                }
            }
        }
    }
}

// The double forms go in pieces of 256 through PhaseRampF and the double
// lookup; the phase passes between pieces as PhaseRampF hands it back.
TEST(WavetableOscillator, DoubleFormsWorkInPiecesOf256) {
    GuardedTable sine(TableKind::Sine, false);
    for (const auto& body : AllBodies(WavetableOscillatorLinearD)) {
        std::vector<double> out(600), expected(600);
        const double next = body.body(sine.State(), out.data(), 0.1, 0.0123, 600);
        double phase = 0.1;
        std::vector<float> phases(256);
        for (int32_t done = 0, n = 256; done < 600; done += n, n = std::min(256, 600 - done)) {
            phase = PhaseRampF.Bodies().generic(phases.data(), phase, 0.0123, n);
            OscillatorType0D.Bodies().generic(sine.State(), expected.data() + done, phases.data(), n);
        }
        EXPECT_EQ(next, phase) << body.label;
        for (int32_t i = 0; i < 600; ++i)
            ASSERT_TRUE(CloseAsFused(expected[i], out[i])) << body.label << " " << i;
        EXPECT_EQ(body.body(sine.State(), out.data(), 7.25, 0.1, 0), 7.25) << body.label;
    }
}

TEST(WavetableLookup, ReadsThePartsOfThePeriod) {
    GuardedTable sine(TableKind::Sine, true);
    const float* T = sine.T();
    for (const auto& body : AllBodies(OscillatorType0)) {
        // Blocks (the first four) and single samples (the rest).
        const std::vector<float> p = {0.0f, 0.5f, 1.0f, 2.0f, 0.0f, 0.5f, 1.0f, 2.0f, 8191.5f / 8192};
        std::vector<float> out(p.size());
        for (int32_t n : {9, 5}) {
            body.body(sine.State(), out.data(), p.data(), n);
            EXPECT_EQ(out[0], T[0]) << body.label;
            EXPECT_EQ(out[1], T[4096]) << body.label;
            EXPECT_EQ(out[2], T[0]) << body.label;
            EXPECT_EQ(out[3], T[0]) << body.label;
        }
        body.body(sine.State(), out.data(), p.data(), 9);
        EXPECT_EQ(out[5], T[4096]) << body.label;
        EXPECT_EQ(out[7], T[0]) << body.label;
        EXPECT_FLOAT_EQ(out[8], 0.5f * (T[8191] + T[0])) << body.label;
    }
}

// The cubic read through a straight line stays on it, and at a fraction of 0
// it is the sample itself.
TEST(WavetableLookup, CubicFollowsAStraightLine) {
    GuardedTable ramp(TableKind::Ramp, false);
    for (const auto& body : AllBodies(OscillatorType0B)) {
        std::vector<float> p(13), out(13);
        for (int32_t i = 0; i < 13; ++i)
            p[i] = (float)(100 + 37 * i + (i % 4) * 0.25) / 8192;
        body.body(ramp.State(), out.data(), p.data(), 13);
        for (int32_t i = 0; i < 13; ++i) {
            EXPECT_NEAR(out[i], p[i], 1e-6) << body.label << " " << i;
            if (i % 4 == 0) {
                EXPECT_EQ(out[i], ramp.T()[100 + 37 * i]) << body.label;
            }
        }
    }
}

// Blocks and single reads give the same samples with periodic guards, and
// reading in place gives what reading into another array gives.
TEST(WavetableLookup, BlocksSinglesAndInPlaceAgree) {
    GuardedTable sine(TableKind::Sine, true);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> position(0.0f, 4.0f);
    std::vector<float> p(1025);
    for (float& v : p)
        v = position(rng);
    // Positions at the wrap, where blocks wrap and singles read the guards.
    for (int32_t i = 0; i < 40; ++i)
        p[i] = (float)(8190.0 + 0.25 * (i % 12)) / 8192;
    for (const auto* kernel : {&OscillatorType0, &OscillatorType0B}) {
        for (const auto& body : AllBodies(*kernel)) {
            std::vector<float> blocks(p.size()), singles(p.size()), inPlace = p;
            body.body(sine.State(), blocks.data(), p.data(), (int32_t)p.size());
            for (size_t i = 0; i < p.size(); ++i)
                kernel->Bodies().generic(sine.State(), &singles[i], &p[i], 1);
            body.body(sine.State(), inPlace.data(), inPlace.data(), (int32_t)p.size());
            for (size_t i = 0; i < p.size(); ++i) {
                ASSERT_TRUE(CloseAsFused(singles[i], blocks[i])) << body.label << " " << i;
                ASSERT_TRUE(kt::Identical(blocks[i], inPlace[i])) << body.label << " " << i;
            }
        }
    }
}

// Every body of the type-0 readers against the generic one, float and double.
TEST(WavetableLookup, WideBodiesAgreeWithTheGenericOne) {
    GuardedTable sine(TableKind::Sine, false);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> position(0.0f, 3.0f);
    kt::GuardedRegion outRegion(sizeof(double) * 1100), inRegion(sizeof(float) * 1100);
    for (int32_t count : BlockCounts()) {
        float* p = inRegion.Place<float>(count, true);
        for (int32_t i = 0; i < count; ++i)
            p[i] = position(rng);
        for (const auto* kernel : {&OscillatorType0, &OscillatorType0B}) {
            float* out = outRegion.Place<float>(count, true);
            kernel->Bodies().generic(sine.State(), out, p, count);
            const std::vector<float> ref(out, out + count);
            for (const auto& wide : WideBodies(*kernel)) {
                wide.body(sine.State(), out, p, count);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_TRUE(CloseAsFused(ref[i], out[i])) << wide.label << " count " << count << " " << i;
            }
        }
        for (const auto* kernel : {&OscillatorType0D, &OscillatorType0BD}) {
            double* out = outRegion.Place<double>(count, true);
            kernel->Bodies().generic(sine.State(), out, p, count);
            const std::vector<double> ref(out, out + count);
            for (const auto& wide : WideBodies(*kernel)) {
                wide.body(sine.State(), out, p, count);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_TRUE(CloseAsFused(ref[i], out[i])) << wide.label << " count " << count << " " << i;
            }
        }
    }
}

// Positions no caller of the kernels defines stay inside the table: NaN,
// infinities, huge and negative values, in blocks and single samples, with
// the table against a guard page on either side. A negative position reads
// as its place in the period.
TEST(WavetableLookup, OutlandishPositionsStayInsideTheTable) {
    const std::vector<float> bad = {kNaN,  kInf,      -kInf,   -1e30f,  1e30f, -0.3f,  262144.0f,
                                    3e9f,  -3e9f,     -1e-40f, 2.5e38f, -0.0f, 1e-45f, -262144.5f,
                                    16.7f, 1048576.f, -8192.f, 7e-6f,   -7e-6f};
    for (bool againstEnd : {true, false}) {
        GuardedTable sine(TableKind::Sine, againstEnd);
        for (const auto* kernel : {&OscillatorType0, &OscillatorType0B}) {
            for (const auto& body : AllBodies(*kernel)) {
                for (int32_t n = 1; n <= (int32_t)bad.size(); ++n) {
                    std::vector<float> out(n);
                    body.body(sine.State(), out.data(), bad.data(), n);
                }
                const float p[] = {-0.3f, -0.3f, -0.3f, -0.3f, -0.3f, 0.7f};
                std::vector<float> out(6);
                body.body(sine.State(), out.data(), p, 6);
                EXPECT_NEAR(out[0], out[5], 1e-6) << body.label;
                EXPECT_NEAR(out[4], out[5], 1e-6) << body.label;
            }
        }
        for (const auto* kernel : {&OscillatorType0D, &OscillatorType0BD}) {
            for (const auto& body : AllBodies(*kernel)) {
                std::vector<double> out(bad.size());
                body.body(sine.State(), out.data(), bad.data(), (int32_t)bad.size());
            }
        }
    }
}

TEST(WavetableOneShot, RampsToTheLimitAndHolds) {
    GuardedTable ramp(TableKind::Ramp, true);
    const float* T = ramp.T();
    for (const auto& body : AllBodies(WavetableOneShotLinearF)) {
        std::vector<float> out(3);
        EXPECT_EQ(body.body(ramp.State(), out.data(), 0.9, 0.1, 3, 1.0), 1.0) << body.label;
        EXPECT_NEAR(out[0], 0.9f, 1e-6) << body.label;
        EXPECT_EQ(out[1], T[0]) << body.label;
        EXPECT_EQ(out[2], T[0]) << body.label;
        EXPECT_EQ(body.body(ramp.State(), out.data(), 1.2, 0.1, 3, 1.0), 1.0) << body.label;
        EXPECT_EQ(out, std::vector<float>(3, T[0])) << body.label;
        // A step too small to count holds the start.
        EXPECT_EQ(body.body(ramp.State(), out.data(), 0.25, 1e-11, 3, 1.0), 0.25) << body.label;
        EXPECT_EQ(out, std::vector<float>(3, T[2048])) << body.label;
    }
}

// Long one-shots go in pieces of 1,024 positions with the results of one
// ramp over the whole count.
TEST(WavetableOneShot, PiecesGiveTheWholeRamp) {
    GuardedTable sine(TableKind::Sine, false);
    const int32_t count = 2500;
    std::vector<float> positions(count), expected(count);
    const double last = kernels::generic::RampClampHighF(positions.data(), count, 0.01, 0.0003, 0.7);
    OscillatorType0.Bodies().generic(sine.State(), expected.data(), positions.data(), count);
    for (const auto& body : AllBodies(WavetableOneShotLinearF)) {
        std::vector<float> out(count);
        EXPECT_EQ(body.body(sine.State(), out.data(), 0.01, 0.0003, count, 0.7), last) << body.label;
        for (int32_t i = 0; i < count; ++i)
            ASSERT_TRUE(CloseAsFused(expected[i], out[i])) << body.label << " " << i;
    }
    for (const auto& body : AllBodies(WavetableOneShotLinearD)) {
        std::vector<double> out(count);
        EXPECT_EQ(body.body(sine.State(), out.data(), 0.01, 0.0003, count, 0.7), last) << body.label;
        for (int32_t i = 0; i < count; ++i)
            ASSERT_TRUE(CloseAsFused(expected[i], out[i])) << body.label << " " << i;
    }
}

TEST(WavetableOneShot, OutlandishArgumentsStayInsideTheTable) {
    const double values[] = {kNaN, kInf, -kInf, -1e30, 1e30, -5.5, 3e9};
    GuardedTable sine(TableKind::Sine, true);
    for (const auto& body : AllBodies(WavetableOneShotLinearF)) {
        std::vector<float> out(21);
        for (double start : values)
            for (double step : values)
                for (double limit : values)
                    body.body(sine.State(), out.data(), start, step, 21, limit);
    }
}

TEST(PhaseRampSync, WideBodiesAgreeWithTheGenericOne) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> signal(-1, 1);
    kt::GuardedRegion region(sizeof(float) * 1100);
    for (int32_t count : BlockCounts()) {
        std::vector<float> sync(count);
        for (float& v : sync)
            v = signal(rng);
        for (int32_t hold : {1, 3, 16}) {
            for (int32_t shift : {0, 30}) {
                float* out = region.Place<float>(count, true);
                float refLast = -0.5f;
                const double refNext = PhaseRampSyncF.Bodies().generic(out, sync.data(), &refLast, 0.3,
                                                                       0.0071, count, hold, shift);
                const std::vector<float> ref(out, out + count);
                for (const auto& wide : WideBodies(PhaseRampSyncF)) {
                    float last = -0.5f;
                    EXPECT_EQ(wide.body(out, sync.data(), &last, 0.3, 0.0071, count, hold, shift), refNext);
                    EXPECT_EQ(last, refLast);
                    EXPECT_EQ(std::vector<float>(out, out + count), ref) << wide.label << " " << count;
                }
            }
        }
    }
}

TEST(PhaseRamp, WideBodiesGiveTheSameBits) {
    kt::GuardedRegion region(sizeof(float) * 1100);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> phase(-2, 2);
    for (int32_t count : BlockCounts()) {
        const double p = phase(rng), s = phase(rng) / 7;
        float* out = region.Place<float>(count, true);
        const double refNext = PhaseRampF.Bodies().generic(out, p, s, count);
        const std::vector<float> ref(out, out + count);
        for (const auto& wide : WideBodies(PhaseRampF)) {
            EXPECT_EQ(wide.body(out, p, s, count), refNext) << wide.label;
            EXPECT_EQ(std::vector<float>(out, out + count), ref) << wide.label << " " << count;
        }
    }
}

} // namespace
} // namespace oscillator_kernels_test
