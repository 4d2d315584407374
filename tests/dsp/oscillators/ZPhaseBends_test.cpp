/*
 * Checks the phase bends, windows and oscillator type kernels in each body the test support lists,
 * both against formulas worked out in double and against one another. Bends() pairs a kernel with
 * its formula, and the bend tests walk that list, while TypeKernels() gathers the type kernels
 * from the lookup table for the later tests. A shape reaches a kernel as an array with a shift, so
 * shift 30 with a pointer to one float means a constant and shift 0 means one entry per sample.
 * The last tests feed hostile shapes to guarded tables, then compare the block renderer with
 * direct kernel calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/oscillators/ZOscillatorBlock.h"
#include "dsp/oscillators/ZPhaseBends.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/dsp/oscillators/CosineApproxProbe.h"
#include "tests/dsp/oscillators/PhaseBendTestSupport.h"
#include "tests/dsp/oscillators/WavetableTestSupport.h"

namespace phase_bends_test {
using namespace oscillator_test;
using namespace phase_bend_test;
namespace {

// NaN compares unequal even to itself, so results that may be NaN need isnan or a bitwise
// comparison, not EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The windows' vector cosine: the sine's reduction with the other
// polynomial, within the sine's bound; an argument too large for the octant
// count gives 1, NaN stays NaN.
TEST(VectorCosine, IsWithinTheSineBound) {
    // The emulated body is probed on every machine; the AVX2 one joins only behind the level
    // check, since its instructions would fault on a processor that lacks them.
    std::vector<void (*)(const float*, float*, int32_t)> probes = {cosine_probe::CosineAvx512Emulated};
    if (GetCPULevel() >= 8) probes.push_back(cosine_probe::CosineAvx2);
    // The fixed seed makes each run draw the same arguments, so a failure can be repeated.
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> argument(-1000.0f, 1000.0f);
    std::vector<float> in(4096), out(4096);
    for (float& x : in)
        x = argument(rng);
    // Non-finite arguments in the first 16 lanes, huge finite ones in the
    // next 16: a block holding both gives 1 for all of them.
    const float special[] = {0.0f,       -0.0f, 0.7853982f, 1.5707964f, 3.1415927f, -4.712389f, 12.566371f,
                             6.2831855f, kNaN,  kInf,       -kInf,      1e-30f,     100.0f,     -100.0f,
                             0.5f,       kNaN,  3e9f,       -3e9f,      1e30f,      -1e30f,     3e9f,
                             -3e9f,      1e30f, -1e30f,     3e9f,       -3e9f,      1e30f,      -1e30f,
                             3e9f,       -3e9f, 1e30f,      -1e30f};
    // The special values overwrite the first 32 random ones, which keeps the rest within -1000 to
    // 1000. Their places in the array matter, because they decide which arguments share a block.
    std::copy(std::begin(special), std::end(special), in.begin());
    for (auto* probe : probes) {
        probe(in.data(), out.data(), (int32_t)in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            // Infinities must be sorted out first: they also exceed 2e9 and would otherwise be
            // expected to give 1.
            if (std::isinf(in[i]) || std::isnan(in[i])) {
                EXPECT_TRUE(std::isnan(out[i])) << in[i];
            } else if (std::fabs(in[i]) > 2e9f) {
                // The smallest huge argument in the list is 3e9, so a limit of 2e9 parts these
                // cleanly from the ordinary ones, which reach 1000 at most.
                EXPECT_EQ(out[i], 1.0f) << in[i];
            } else {
                // The reference is the cosine of the float argument widened to double, so rounding
                // of the argument itself does not count against the kernel.
                ASSERT_NEAR(out[i], std::cos((double)in[i]), 1e-7) << in[i];
            }
        }
        // The argument 0 must give exactly 1, a tighter demand than the 1e-7 above.
        EXPECT_EQ(out[0], 1.0f);
    }
}

// A position function with its formula in double.
struct Bend {
    // Used only to label failures.
    const char* name;
    // Points at a kernel object that outlives the Bend, so the pointer may be copied out and used
    // after the list is gone.
    ZKernel<ZPhaseBendKernel>* kernel;
    // Takes the phase and the shape in double and returns the unwrapped position, which may exceed
    // 1: Sync at s = 1 and phi = 1 gives 16.
    std::function<double(double phi, double s)> position;
};

// Builds the list anew on each call. A bend added here is picked up by the formula, zero-phase and
// start index tests, so it must map phase 0 to 0 or be skipped there as OffsetPhase is.
std::vector<Bend> Bends() {
    return {
        {"Sync", &BendPhaseSync, [](double p, double s) { return (1 + 15 * s) * p; }},
        {"Async", &BendPhaseAsync, [](double p, double s) { return p + 15 * s * p * p; }},
        {"Offset", &OffsetPhase, [](double p, double s) { return p + s; }},
        {"Type1", &BendPhaseType1,
         [](double p, double s) {
             // The knee c runs from 0.01 to 0.99, so neither c nor 1 - c, written as 0.99 - 0.98 *
             // s, becomes zero for s in 0 to 1. Both pieces meet at 0.5: with s = 0.25, c = 0.255,
             // and the phase 0.255 maps to 0.5.
             const double c = 0.98 * s + 0.01;
             return p <= c ? 0.5 * p / c : 0.5 + 0.5 * (p - c) / (0.99 - 0.98 * s);
         }},
        {"Type2", &BendPhaseType2,
         [](double p, double s) {
             // The exponent falls from 8 at s = 0 to 1 at s = 0.5 and climbs back to 8 at s = 1.
             // Below the middle the curve is flipped to rise early: phi = 0.5 gives 1 - 0.5^8 =
             // 0.996 at s = 0 and 0.5^8 = 0.0039 at s = 1.
             if (s < 0.5) return std::max(0.0, 1 - std::pow(1 - p, std::exp2(3 - 6 * s)));
             return std::pow(p, std::exp2(6 * s - 3));
         }},
        {"Type3", &BendPhaseType3,
         [](double p, double s) {
             // The ramp reaches 1 at p = a and the position stays 0 after it. With s = 0, a = 0.01
             // and just the first hundredth of the cycle moves; with s = 1, a = 1 and the phase
             // passes unchanged.
             const double a = 0.99 * s + 0.01;
             return p <= a ? p / a : 0.0;
         }},
        {"Type11", &BendPhaseType11,
         [](double p, double s) {
             // The exponent runs from e^-4 = 0.018 through 1 at s = 0.5 to e^4 = 54.6. The halves
             // mirror each other about the middle, so the positions for p and 1 - p add up to 1.
             const double c = std::exp(8 * s - 4);
             return p <= 0.5 ? 0.5 * std::pow(2 * p, c) : std::min(1.0, 1 - 0.5 * std::pow(2 - 2 * p, c));
         }},
        {"Type13", &BendPhaseType13,
         [](double p, double s) {
             // Two full ramps, one on each side of c. The comparison is strict, so p = c already
             // belongs to the second ramp and gives 0, not 1: at s = 0.5 the phase 0.5 maps to 0.
             const double c = 0.98 * s + 0.01;
             return p < c ? p / c : 1 + (p - 1) / (0.99 - 0.98 * s);
         }},
    };
}

// Each bend in every body, blocks and single samples, against its formula:
// within 3e-7 of the position (relative above 1), as the refined quotients
// and the approximations promise.
TEST(PhaseBends, PositionsFollowTheirFormulas) {
    // 203 is 12 blocks of 16 and 11 more, so block code and leftover samples both run.
    const int32_t count = 203;
    const std::vector<float> phases = Phases(count, 1);
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> shape(0.0f, 1.0f);
    std::vector<float> perSample(count);
    for (float& s : perSample)
        s = shape(rng);
    for (const Bend& bend : Bends()) {
        for (const auto& body : AllBendBodies(*bend.kernel)) {
            // Counted per body across all seven shapes: after five reports the body's remaining
            // samples are passed over, which keeps a broken kernel from flooding the log.
            int failures = 0;
            // The last entry, -1, is not a shape but the mark for a run with per-sample shapes. At
            // 7/15 the Sync factor is 1 + 7 = 8.
            for (float s : {0.0f, 0.25f, 0.5f, 7.0f / 15, 0.75f, 1.0f, -1.0f}) {
                const bool perSampleShape = s < 0;
                std::vector<float> out(count);
                // With shift 30 each index below 2^30 lands on entry 0, so the address of the
                // single float s is enough. With shift 0 the array must hold count entries.
                body.body(out.data(), phases.data(), perSampleShape ? perSample.data() : &s, 0,
                          perSampleShape ? 0 : 30, count);
                for (int32_t i = 0; i < count && failures < 5; ++i) {
                    const double shapeValue = perSampleShape ? perSample[i] : s;
                    const double want = bend.position(phases[i], shapeValue);
                    // Written as a negated <= so that a NaN result counts as a failure; a plain >
                    // would let it through.
                    if (!(std::fabs(out[i] - want) <= 3e-7 * std::max(1.0, std::fabs(want)))) {
                        ADD_FAILURE() << bend.name << " " << body.label << " phi " << phases[i] << " s "
                                      << shapeValue << " at " << i << ": " << out[i] << ", expected " << want;
                        ++failures;
                    }
                }
            }
        }
    }
}

// The points the bends hold exactly in every body, in blocks (the first 16)
// and in single samples (the rest): w = 0 at phi = 0, the power bends'
// middle and end, the identities at the neutral shape.
TEST(PhaseBends, HoldTheirFixedPointsExactly) {
    const std::vector<float> shapes = {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f};
    for (float s : shapes) {
        for (const Bend& bend : Bends()) {
            // Offset moves phase 0 to s, so zero is not a fixed point for it.
            if (bend.kernel == &OffsetPhase) continue;
            for (const auto& body : AllBendBodies(*bend.kernel)) {
                const std::vector<float> zeros(19, 0.0f);
                // Filled with -1, a value none of these results should have, so a sample left
                // unwritten fails the comparison.
                std::vector<float> out(19, -1.0f);
                body.body(out.data(), zeros.data(), &s, 0, 30, 19);
                // Compares the whole vector by value without a tolerance; a negative zero still
                // equals zero.
                EXPECT_EQ(out, zeros) << bend.name << " " << body.label << " s " << s;
            }
        }
        // Powers of 0 and 1 do not depend on the exponent, so these two bends must keep phase 1 at
        // 1 for any shape in the list.
        for (auto* kernel : {&BendPhaseType2, &BendPhaseType11}) {
            for (const auto& body : AllBendBodies(*kernel)) {
                const std::vector<float> ones(19, 1.0f), halves(19, 0.5f);
                std::vector<float> out(19);
                body.body(out.data(), ones.data(), &s, 0, 30, 19);
                EXPECT_EQ(out, ones) << kernel->Name() << " " << body.label << " s " << s;
                // Only type 11 pins the middle for every shape, as 2 * 0.5 = 1 to any power is 1.
                // Type 2 moves it, for example to 0.0039 at s = 1.
                if (kernel == &BendPhaseType11) {
                    body.body(out.data(), halves.data(), &s, 0, 30, 19);
                    EXPECT_EQ(out, halves) << body.label << " s " << s;
                }
            }
        }
    }
    // Single samples divide exactly: type 1 at s = 0.5 is the identity, type
    // 13 doubles the phase.
    const float half = 0.5f;
    // Three samples are too few for a block, so the exact comparison does not meet the blocks'
    // refined quotients.
    const std::vector<float> phases = Phases(3, 4);
    for (const auto& body : AllBendBodies(BendPhaseType1)) {
        std::vector<float> out(3);
        body.body(out.data(), phases.data(), &half, 0, 30, 3);
        EXPECT_EQ(out, phases) << body.label;
    }
    for (const auto& body : AllBendBodies(BendPhaseType13)) {
        // With s = 0.5 the knee is 0.5: 0.25 / 0.5 = 0.5, then 1 - 0.25 / 0.5 = 0.5, and the phase
        // at the knee itself starts the second ramp at 0.
        const float p[] = {0.25f, 0.75f, 0.5f};
        std::vector<float> out(3);
        body.body(out.data(), p, &half, 0, 30, 3);
        EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0.0f})) << body.label;
    }
}

// The start index places sample i at (index + i) >> shift of the shape
// array: the same bits as index 0 on the entries it picks, laid out one per
// sample.
TEST(PhaseBends, StartIndexPicksTheShapeEntries) {
    // The synced sine takes the same arguments as the bends but has no position formula, so it is
    // added by hand.
    std::vector<ZKernel<ZPhaseBendKernel>*> kernels = {&ApplySyncedSineType7};
    for (const Bend& bend : Bends())
        kernels.push_back(bend.kernel);
    const int32_t count = 37;
    const std::vector<float> phases = Phases(count, 13);
    // The highest entry asked for is 17 + 36 = 53, at index 17 and shift 0, so 64 entries suffice.
    // A larger index or count needs a longer array.
    std::vector<float> shape(64);
    for (size_t j = 0; j < shape.size(); ++j)
        shape[j] = (float)j / 63;
    for (auto* kernel : kernels) {
        for (const auto& body : AllBendBodies(*kernel)) {
            for (int32_t index : {0, 5, 17}) {
                // With shift 2 and index 5, samples 0 to 2 use entry 1 and sample 3 moves on to
                // entry 2. The step therefore falls inside a block, which tests that the index is
                // added before the shift.
                for (int32_t shift : {0, 2}) {
                    // Both outputs start from the same 0.75 because the synced sine multiplies
                    // into what it finds; differing contents would break the comparison.
                    std::vector<float> picked(count), got(count, 0.75f), want(count, 0.75f);
                    for (int32_t i = 0; i < count; ++i)
                        picked[i] = shape[(index + i) >> shift];
                    body.body(got.data(), phases.data(), shape.data(), index, shift, count);
                    body.body(want.data(), phases.data(), picked.data(), 0, 0, count);
                    for (int32_t i = 0; i < count; ++i)
                        ASSERT_TRUE(kt::Identical(got[i], want[i]))
                            << kernel->Name() << " " << body.label << " index " << index << " shift " << shift
                            << " at " << i;
                }
            }
        }
    }
}

// The power bend's values at the ends of the shape range.
TEST(PhaseBends, PowerBendValues) {
    // The values to the digits given (half a unit of the last one).
    struct Case {
        // The shape is read through its address as a constant, so it stays a float like the
        // kernel's input.
        float s, phi;
        double w, tolerance;
    };
    // At s = 1 and phi = 0.4 the formula gives 0.5 * 0.8^54.6 = 0.0000026. At phi = 0.7 the
    // distance from 1 is about 4e-13, less than a float can show there, so the tolerance is 0.
    const Case cases[] = {{1, 0.4f, 0.0000026, 5e-8}, {1, 0.45f, 0.0016, 5e-5}, {1, 0.49f, 0.1659, 5e-5},
                          {1, 0.51f, 0.8341, 5e-5},   {1, 0.55f, 0.9984, 5e-5}, {1, 0.7f, 1.0, 0.0},
                          {0, 0.01f, 0.4654, 5e-5},   {0, 0.25f, 0.4937, 5e-5}, {0, 0.75f, 0.5063, 5e-5},
                          {0, 0.99f, 0.5346, 5e-5}};
    for (const auto& body : AllBendBodies(BendPhaseType11)) {
        // One sample takes the single-sample path and 16 fill a block; all inputs are equal, so
        // the first output stands for the rest.
        for (int32_t n : {1, 16}) {
            for (const Case& c : cases) {
                std::vector<float> out(n), phases(n, c.phi);
                body.body(out.data(), phases.data(), &c.s, 0, 30, n);
                EXPECT_NEAR(out[0], c.w, c.tolerance) << body.label << " s " << c.s << " phi " << c.phi;
            }
        }
    }
}

// The windows act on the phase: with out = 1 they give themselves.
TEST(PhaseBends, WindowsAndTheSyncedSine) {
    // The edge window rises over the first quarter, holds 1 up to 0.75 and falls over the last.
    // Phase 0.0625 is a quarter of the way up: 0.5 - 0.5 * cos(pi / 4) = 0.1464.
    const std::vector<float> edgePhases = {0.125f, 0.25f, 0.5f, 0.75f, 0.875f, 0.0f, 0.0625f, 0.9375f};
    const std::vector<float> edge = {0.5f, 1, 1, 1, 0.5f, 0, 0.14644661f, 0.14644661f};
    // The Hann window is 0.5 - 0.5 * cos(2 * pi * phi), which gives 0.5 at phase 0.25 and 1 at
    // 0.5.
    const std::vector<float> hannPhases = {0.0f, 0.5f, 0.25f, 0.75f, 1.0f};
    const std::vector<float> hann = {0, 1, 0.5f, 0.5f, 0};
    // One pass gives 8 and 5 samples, three give 24 and 15, so the same phases also turn up in
    // other lanes.
    for (int32_t repeat : {1, 3}) {
        const auto many = [&](const std::vector<float>& v) {
            std::vector<float> r;
            for (int32_t k = 0; k < repeat; ++k)
                r.insert(r.end(), v.begin(), v.end());
            return r;
        };
        for (const auto& body : AllBendBodies(ApplyEdgeWindow)) {
            const std::vector<float> p = many(edgePhases), want = many(edge);
            std::vector<float> out(p.size(), 1.0f);
            body.body(out.data(), p.data(), (int32_t)p.size());
            for (size_t i = 0; i < p.size(); ++i)
                EXPECT_NEAR(out[i], want[i], 2e-7) << body.label << " phi " << p[i];
        }
        for (const auto& body : AllBendBodies(ApplyHannWindow)) {
            const std::vector<float> p = many(hannPhases), want = many(hann);
            // Starting from 2 instead of 1 shows that the window scales the output in place; the
            // expected values and the tolerance double with it.
            std::vector<float> out(p.size(), 2.0f);
            body.body(out.data(), p.data(), (int32_t)p.size());
            for (size_t i = 0; i < p.size(); ++i)
                EXPECT_NEAR(out[i], 2 * want[i], 4e-7) << body.label << " phi " << p[i];
        }
    }
    const int32_t count = 101;
    const std::vector<float> phases = Phases(count, 5);
    for (const auto& body : AllBendBodies(ApplySyncedSineType7)) {
        // Here -1 is a real shape, handed over unclamped: the factor becomes 1 - 15 = -14 and the
        // sine runs backwards.
        for (float s : {0.0f, 0.5f, 1.0f, -1.0f}) {
            std::vector<float> out(count, 0.75f);
            body.body(out.data(), phases.data(), &s, 0, 30, count);
            for (int32_t i = 0; i < count; ++i) {
                const double x = (1 + 15.0 * s) * 2 * M_PI * phases[i];
                // The allowance grows with the argument, since a float's rounding error does too.
                // At s = 1 and a phase near 1, x is about 100 and the tolerance about 2e-5.
                EXPECT_NEAR(out[i], 0.75 * std::sin(x), 2e-7 * (1 + std::fabs(x))) << body.label << " " << i;
            }
            EXPECT_EQ(out[0], 0.0f) << body.label;
        }
    }
}

// Picks phases and shapes whose bent position can be worked out by hand, so each type is tied to
// its bend, window or product. The constant table of ones hides the read position and leaves just
// the factor applied to it.
TEST(PhaseBendTypes, ReadTheTableWhereTheirFormulasSay) {
    GuardedTable sine(TableKind::Sine, true), one(TableKind::Constant, false, 1.0f);
    const float* T = sine.T();
    std::vector<float> out;
    // Blocks and single samples: the same phase 21 times.
    const auto at = [](float phi) { return std::vector<float>(21, phi); };
    for (const auto& body : AllBendBodies(OscillatorType4)) {
        // At s = 1 the phase is multiplied by 16: 0.5 becomes 8, a whole number of cycles and so
        // entry 0, while 1/32 becomes 0.5, which is entry 4096.
        RunType(body.body, sine, out, at(0.5f), 1.0f);
        EXPECT_EQ(out, std::vector<float>(21, T[0])) << body.label;
        RunType(body.body, sine, out, at(1.0f / 32), 1.0f);
        EXPECT_EQ(out, std::vector<float>(21, T[4096])) << body.label;
    }
    for (const auto& body : AllBendBodies(OscillatorType8)) {
        // The position is 0.5 + 15 * 0.25 = 4.25. Its fraction, 0.25, is entry 2048 of a cycle of
        // 8192.
        RunType(body.body, sine, out, at(0.5f), 1.0f);
        EXPECT_EQ(out, std::vector<float>(21, T[2048])) << body.label;
    }
    const std::vector<float> phases = Phases(37, 6);
    for (const auto& body : AllBendBodies(OscillatorType12)) {
        // A shape of 0.5 shifts the phase by half a cycle, which flips the sign of the sine.
        RunType(body.body, sine, out, phases, 0.5f);
        for (size_t i = 0; i < phases.size(); ++i)
            EXPECT_NEAR(out[i], -std::sin(2 * M_PI * phases[i]), 2e-6) << body.label << " " << i;
    }
    for (const auto& body : AllBendBodies(OscillatorType24)) {
        for (float s : {0.0f, 0.5f}) {
            // The type multiplies the reading at the phase by the one at phase plus shape: equal
            // at s = 0, giving the square, and opposite at s = 0.5, giving its negative.
            RunType(body.body, sine, out, phases, s, true);
            for (size_t i = 0; i < phases.size(); ++i) {
                const double v = std::sin(2 * M_PI * phases[i]);
                EXPECT_NEAR(out[i], s == 0 ? v * v : -v * v, 2e-6) << body.label << " " << i;
            }
        }
    }
    for (const auto& body : AllBendBodies(OscillatorType7)) {
        // With s = 1/3 the factor is 1 + 5 = 6, so over a table of ones the output is a sine of
        // six cycles.
        RunType(body.body, one, out, phases, 1.0f / 3);
        for (size_t i = 0; i < phases.size(); ++i)
            EXPECT_NEAR(out[i], std::sin(6 * 2 * M_PI * phases[i]), 4e-6) << body.label << " " << i;
    }
    // The windowed types on a constant table give their windows.
    for (auto* kernel : {&OscillatorType5, &OscillatorType9}) {
        for (const auto& body : AllBendBodies(*kernel)) {
            // Phase 0.125 is halfway up the edge window. The shape 0.3 alters only the read
            // position, which does not matter on a constant table.
            RunType(body.body, one, out, at(0.125f), 0.3f);
            EXPECT_EQ(out, std::vector<float>(21, 0.5f)) << body.label;
        }
    }
    for (auto* kernel : {&OscillatorType6, &OscillatorType10}) {
        for (const auto& body : AllBendBodies(*kernel)) {
            RunType(body.body, one, out, at(0.25f), 0.6f);
            for (float v : out)
                EXPECT_NEAR(v, 0.5f, 1e-7) << body.label;
        }
    }
}

// Every type kernel in RenderOscillatorType's table.
std::vector<ZKernel<ZOscillatorTypeKernel>*> TypeKernels() {
    // Starts at type 1, since type 0 takes no shape and has another signature. Numbers with no
    // kernel are skipped.
    std::vector<ZKernel<ZOscillatorTypeKernel>*> kernels;
    for (uint32_t type = 1; type < (uint32_t)kOscillatorTypeCount; ++type)
        if (auto* kernel = OscillatorTypeKernel(type)) kernels.push_back(kernel);
    return kernels;
}

// Every type through RenderOscillatorType's table, and every wide body
// against the generic one, with per-sample and constant shapes, linear and
// cubic reads, counts around every block width.
TEST(PhaseBendTypes, WideBodiesAgreeWithTheGenericOne) {
    GuardedTable sine(TableKind::Sine, false);
    // One buffer serves every count, so its 1100 floats must cover the largest that BlockCounts()
    // returns.
    kt::GuardedRegion outRegion(sizeof(float) * 1100);
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // TypeKernels() skips null entries without complaint, so a type lost from the table would
    // simply go untested; this list makes that a failure.
    for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 24u})
        ASSERT_NE(OscillatorTypeKernel(type), nullptr) << type;
    for (int32_t count : BlockCounts()) {
        const std::vector<float> phases = Phases(count, (uint32_t)count);
        std::vector<float> shape(count);
        for (float& s : shape)
            s = unit(rng);
        for (auto* kernel : TypeKernels()) {
            // The same array serves both modes: shift 0 walks along it, shift 30 reads just its
            // first entry.
            for (int32_t shift : {0, 30}) {
                for (bool cubic : {false, true}) {
                    float* out = outRegion.Place<float>(count, true);
                    kernel->Bodies().generic(sine.State(), out, phases.data(), shape.data(), shift, count,
                                             cubic);
                    // The reference is copied out because the wide bodies write into the same
                    // buffer next.
                    const std::vector<float> ref(out, out + count);
                    for (const auto& wide : WideBendBodies(*kernel)) {
                        wide.body(sine.State(), out, phases.data(), shape.data(), shift, count, cubic);
                        for (int32_t i = 0; i < count; ++i)
                            ASSERT_NEAR(ref[i], out[i], 1e-4)
                                << kernel->Name() << " " << wide.label << " count " << count << " shift "
                                << shift << " at " << i << " phi " << phases[i];
                    }
                }
            }
        }
    }
}

// A constant shape (shift 30) and a per-sample one of equal values give the
// same bits in every body.
TEST(PhaseBendTypes, ConstantAndPerSampleShapesAgree) {
    // The results must match bit for bit, so a body that prepares a constant shape once has to do
    // the same arithmetic as when it works from each sample's entry.
    GuardedTable sine(TableKind::Sine, true);
    const int32_t count = 45;
    const std::vector<float> phases = Phases(count, 9);
    for (auto* kernel : TypeKernels()) {
        for (const auto& body : AllBendBodies(*kernel)) {
            for (float s : {0.0f, 0.37f, 1.0f}) {
                const std::vector<float> shape(count, s);
                std::vector<float> constant(count), perSample(count);
                body.body(sine.State(), constant.data(), phases.data(), &s, 30, count, true);
                body.body(sine.State(), perSample.data(), phases.data(), shape.data(), 0, count, true);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_TRUE(kt::Identical(constant[i], perSample[i]))
                        << kernel->Name() << " " << body.label;
            }
        }
    }
}

// Type 24 works in pieces of 256 and reads a per-sample shape at every
// piece's own samples: 600 samples are the product of the two readings over
// the whole block.
TEST(PhaseBendTypes, ProductWorksInPiecesOf256) {
    GuardedTable sine(TableKind::Sine, false);
    // 600 is two pieces of 256 and a last one of 88, so both a later full piece and a short one
    // are covered.
    const int32_t count = 600;
    const std::vector<float> phases = Phases(count, 10);
    std::vector<float> shape(count), shifted(count), plain(count), moved(count);
    for (int32_t i = 0; i < count; ++i) {
        // Every sample has its own shape, so a piece that began again at the array's start would
        // show: sample 256 needs 0.427, not 0.
        shape[i] = (float)i / count;
        // The sum may pass 1; the plain oscillator then reads the next cycle of the sine, as type
        // 24's second reading has to.
        shifted[i] = phases[i] + shape[i];
    }
    OscillatorType0.Bodies().generic(sine.State(), plain.data(), phases.data(), count);
    OscillatorType0.Bodies().generic(sine.State(), moved.data(), shifted.data(), count);
    for (const auto& body : AllBendBodies(OscillatorType24)) {
        std::vector<float> out(count);
        // Asks for the linear read, to match the two plain readings multiplied below.
        body.body(sine.State(), out.data(), phases.data(), shape.data(), 0, count, false);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_NEAR(out[i], plain[i] * moved[i], 1e-6) << body.label << " " << i;
    }
}

// Shape parameters no caller clamps (a constant one reaches the kernels
// as it is) and outlandish phases: the positions are meaningless, but every
// read stays inside the table, whose storage lies against a guard page.
TEST(PhaseBendTypes, UnclampedShapesStayInsideTheTable) {
    // Some values sit on or near zeros of the divisors: 0.98 * s + 0.01 vanishes near -0.010204
    // and 0.99 * s + 0.01 near -0.0101. The list must keep at least 19 entries, because the
    // per-sample runs index it up to the largest n.
    const std::vector<float> shapes = {-1.0f,   -0.0102f, -0.01020408f, -1.0f / 15 - 1e-3f,
                                       -5.0f,   1e10f,    1e30f,        -1e30f,
                                       kInf,    -kInf,    kNaN,         3.0f,
                                       -0.0f,   100.0f,   -0.0101f,     1e-40f,
                                       -87.0f,  200.0f,   0.5f,         128.0f,
                                       -256.0f, 256.0f,   1e5f};
    // Exactly 19 phases, the largest n below; a larger n would read past this array rather than
    // test the kernels.
    const std::vector<float> phases = {0.0f, 1.0f,  0.5f, kNaN,  kInf,  -kInf, -1e30f, 1e30f, 0.999f, 1e-30f,
                                       0.3f, -0.3f, 2.0f, 0.01f, 0.99f, 0.25f, 0.75f,  0.1f,  0.9f};
    // Runs with the table in both placements, so a read beyond either end can be caught.
    for (bool againstEnd : {true, false}) {
        GuardedTable sine(TableKind::Sine, againstEnd);
        for (auto* kernel : TypeKernels()) {
            for (const auto& body : AllBendBodies(*kernel)) {
                for (bool cubic : {false, true}) {
                    // Mixes whole blocks with counts that leave single samples over, as the two
                    // paths bound their reads separately. Nothing is compared: a stray read ends
                    // the test with a fault.
                    for (int32_t n : {1, 4, 5, 8, 12, 16, 19}) {
                        std::vector<float> out(n);
                        for (float s : shapes)
                            body.body(sine.State(), out.data(), phases.data(), &s, 30, n, cubic);
                        // Pairs each phase with a different shape, so one block mixes ordinary,
                        // huge and NaN lanes. The next call keeps the shapes but takes its phases
                        // from Phases.
                        body.body(sine.State(), out.data(), phases.data(), shapes.data(), 0, n, cubic);
                        body.body(sine.State(), out.data(), Phases(n, 11).data(), shapes.data(), 0, n, cubic);
                    }
                }
            }
        }
    }
}

// The block renderer reaches every type here with the phases and shapes it
// builds.
TEST(PhaseBendTypes, RenderOscillatorBlockRunsThem) {
    GuardedTable sine(TableKind::Sine, true);
    const int32_t count = 77;
    for (auto* kernel : TypeKernels()) {
        // The renderer takes a type number, so the kernel is looked up in reverse. 0 marks no
        // match, as the search starts at 1.
        uint32_t type = 0;
        for (uint32_t t = 1; t < (uint32_t)kOscillatorTypeCount; ++t)
            if (OscillatorTypeKernel(t) == kernel) type = t;
        ASSERT_NE(type, 0u) << kernel->Name();
        std::vector<float> out(count), phases(count), expected(count), shape(count);
        // The phase starts at 0.3 and moves 0.011 a sample, passing 1 around sample 64, so the run
        // covers a wrap. The shape climbs from 0.2 by 0.01 a sample to 0.96.
        const double next = RenderOscillatorBlock(sine.State(), (int32_t)type, out.data(), 0.3, 0.011, 0.2,
                                                  0.01, count, true);
        // This call also fills phases, which the direct kernel call below needs, so it must come
        // first. The returned next phase has to match exactly for consecutive blocks to join.
        EXPECT_EQ(next, PhaseRampF(phases.data(), 0.3, 0.011, count));
        for (int32_t i = 0; i < count; ++i)
            shape[i] = std::min(1.0f, (float)(0.2 + 0.01 * i));
        (*kernel)(sine.State(), expected.data(), phases.data(), shape.data(), 0, count, true);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_NEAR(out[i], expected[i], 1e-6) << kernel->Name() << " " << i;
    }
}

} // namespace
} // namespace phase_bends_test
