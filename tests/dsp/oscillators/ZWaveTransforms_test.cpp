#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "dsp/oscillators/ZOscillatorBlock.h"
#include "dsp/oscillators/ZWaveTransforms.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/dsp/oscillators/PhaseBendTestSupport.h"
#include "tests/dsp/oscillators/WavetableTestSupport.h"

namespace wave_transforms_test {
using namespace oscillator_test;
using namespace phase_bend_test;
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<float> Uniform(int32_t count, uint32_t seed, float low = 0.0f, float high = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> values(count);
    for (float& v : values)
        v = value(rng);
    return values;
}

// A position function's reading position in double, from float inputs, and
// the slack its float-formed pieces allow.
struct Position {
    double w, slack;
};

struct Bend {
    const char* name;
    ZKernel<ZPhaseBendKernel>* kernel;
    std::function<Position(float phi, float s)> position;
};

std::vector<Bend> Bends() {
    return {
        // The knee as the kernels round it; the second divisor 1 - d in
        // blocks and 0.99 - 0.98 s in single samples differ in the rounding
        // of d, which the slack allows.
        {"Type14", &BendPhaseType14,
         [](float phi, float s) -> Position {
             const double t = std::fabs(2.0 * phi - 1);
             const float c = 0.98f * s;
             const double d = (float)(c + 0.01f), v = 0.99f - c;
             if (t > d) return {0.5 + 0.5 * (t - d) / v, 1.2e-7 * (t - d) / (v * v)};
             return {0.5 * t / d, 0};
         }},
        {"Type15", &BendPhaseType15,
         [](float phi, float s) -> Position {
             const double t = std::fabs(2.0 * phi - 1);
             if (s < 0.5f) return {std::max(0.0, 1 - std::pow(1 - t, std::exp2(3 - 6.0 * s))), 0};
             return {std::min(1.0, std::pow(t, std::exp2(6.0 * s - 3))), 0};
         }},
        {"Type16", &BendPhaseType16,
         [](float phi, float s) -> Position {
             return {phi < s ? phi : std::max(0.0f, 1.0f - phi), 0};
         }},
    };
}

// Each mirrored bend in every body, blocks and single samples, against its
// formula within 3e-7; type 16 exactly.
TEST(WaveTransforms, MirroredBendsFollowTheirFormulas) {
    const int32_t count = 203;
    const std::vector<float> phases = Phases(count, 1), perSample = Uniform(count, 2);
    for (const Bend& bend : Bends()) {
        for (const auto& body : AllBendBodies(*bend.kernel)) {
            int failures = 0;
            for (float s : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -1.0f}) {
                const bool perSampleShape = s < 0;
                std::vector<float> out(count);
                body.body(out.data(), phases.data(), perSampleShape ? perSample.data() : &s, 0,
                          perSampleShape ? 0 : 30, count);
                for (int32_t i = 0; i < count && failures < 5; ++i) {
                    const float shapeValue = perSampleShape ? perSample[i] : s;
                    const Position want = bend.position(phases[i], shapeValue);
                    const double allowed = bend.kernel == &BendPhaseType16 ? 0 : 3e-7 + want.slack;
                    if (!(std::fabs(out[i] - want.w) <= allowed)) {
                        ADD_FAILURE()
                            << bend.name << " " << body.label << " phi " << phases[i] << " s " << shapeValue
                            << " at " << i << ": " << out[i] << ", expected " << want.w;
                        ++failures;
                    }
                }
            }
        }
    }
}

// The points the mirrored bends hold in every body, in blocks (the first
// 16) and in single samples (the last 3).
TEST(WaveTransforms, MirroredBendsHoldTheirFixedPoints) {
    const std::vector<float> zeros(19, 0.0f), halves(19, 0.5f), ones(19, 1.0f);
    for (float s : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f}) {
        std::vector<float> out(19);
        // t = 0 in the middle of the period gives 0, t = 1 at its ends 1:
        // type 15 exactly, type 14 up to the last bit.
        for (auto* kernel : {&BendPhaseType14, &BendPhaseType15}) {
            for (const auto& body : AllBendBodies(*kernel)) {
                body.body(out.data(), halves.data(), &s, 0, 30, 19);
                EXPECT_EQ(out, zeros) << kernel->Name() << " " << body.label << " s " << s;
                for (const std::vector<float>* ends : {&zeros, &ones}) {
                    body.body(out.data(), ends->data(), &s, 0, 30, 19);
                    for (float w : out)
                        EXPECT_NEAR(w, 1.0f, kernel == &BendPhaseType15 ? 0.0 : 1.2e-7) << body.label;
                }
            }
        }
        // Type 16: phi = s takes the mirrored branch, phi = 1 reads at 0.
        for (const auto& body : AllBendBodies(BendPhaseType16)) {
            const std::vector<float> atShape(19, s);
            body.body(out.data(), atShape.data(), &s, 0, 30, 19);
            EXPECT_EQ(out, std::vector<float>(19, 1.0f - s)) << body.label;
            body.body(out.data(), ones.data(), &s, 0, 30, 19);
            EXPECT_EQ(out, zeros) << body.label;
        }
    }
    // Type 16 at s = 0 reads backwards throughout, at s = 1 forwards.
    const std::vector<float> phases = Phases(19, 3);
    for (const auto& body : AllBendBodies(BendPhaseType16)) {
        std::vector<float> out(19);
        const float zero = 0.0f, one = 1.0f;
        body.body(out.data(), phases.data(), &zero, 0, 30, 19);
        for (int32_t i = 0; i < 19; ++i)
            EXPECT_EQ(out[i], std::max(0.0f, 1.0f - phases[i])) << body.label;
        body.body(out.data(), phases.data(), &one, 0, 30, 19);
        for (int32_t i = 0; i < 19; ++i)
            EXPECT_EQ(out[i], phases[i] < 1.0f ? phases[i] : 0.0f) << body.label;
    }
}

// The plain table read at the positions by the type-0 body of the same
// level as the k-th of AllBendBodies.
std::vector<float> PlainRead(const GuardedTable& table, const std::vector<float>& positions, size_t k = 0,
                             bool cubic = false) {
    std::vector<float> out(positions.size());
    AllBodies(cubic ? OscillatorType0B : OscillatorType0)[k].body(table.State(), out.data(), positions.data(),
                                                                  (int32_t)positions.size());
    return out;
}

// Type 17 blends the reading with the reversed one: exactly the reading at
// s = 0, the reversed sine at s = 1; over 600 samples in chunks of 256 with
// a shape ramp across the chunk borders, the blend of the two readings of
// the whole block.
TEST(WaveTransformTypes, ReversedBlend) {
    GuardedTable sine(TableKind::Sine, true);
    const std::vector<float> phases = Phases(37, 4);
    std::vector<float> out;
    const auto bodies = AllBendBodies(OscillatorType17);
    for (size_t k = 0; k < bodies.size(); ++k) {
        const auto& body = bodies[k];
        RunType(body.body, sine, out, phases, 0.0f);
        EXPECT_EQ(out, PlainRead(sine, phases, k)) << body.label;
        for (float s : {1.0f, 0.25f, 1.5f}) {
            RunType(body.body, sine, out, phases, s, true);
            for (size_t i = 0; i < phases.size(); ++i)
                EXPECT_NEAR(out[i], (1 - 2 * s) * std::sin(2 * M_PI * phases[i]), 3e-6)
                    << body.label << " " << i;
        }
    }
    const int32_t count = 600;
    const std::vector<float> many = Phases(count, 5);
    std::vector<float> shape(count), reversed(count);
    for (int32_t i = 0; i < count; ++i) {
        shape[i] = (float)i / count;
        reversed[i] = std::max(0.0f, 1.0f - many[i]);
    }
    const std::vector<float> a = PlainRead(sine, many), b = PlainRead(sine, reversed);
    for (const auto& body : AllBendBodies(OscillatorType17)) {
        std::vector<float> blended(count);
        body.body(sine.State(), blended.data(), many.data(), shape.data(), 0, count, false);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_NEAR(blended[i], a[i] + (b[i] - a[i]) * shape[i], 1e-6) << body.label << " " << i;
    }
}

// Type 18 flips the sign bit unless s >= phi, one sample at a time: 0
// becomes -0, a NaN shape flips every sample.
TEST(WaveTransformTypes, SignFlip) {
    GuardedTable ramp(TableKind::Ramp, false);
    std::vector<float> phases = Phases(21, 6);
    phases[5] = 0.3f;
    const auto bodies = AllBendBodies(OscillatorType18);
    for (size_t k = 0; k < bodies.size(); ++k) {
        const auto& body = bodies[k];
        const std::vector<float> plain = PlainRead(ramp, phases, k);
        for (float s : {1.0f, 2.0f, -0.5f, 0.0f, 0.3f, 0.99f, kNaN}) {
            std::vector<float> out;
            RunType(body.body, ramp, out, phases, s);
            for (size_t i = 0; i < phases.size(); ++i) {
                const float want = s >= phases[i] ? plain[i] : -plain[i];
                EXPECT_TRUE(kt::Identical(out[i], want)) << body.label << " s " << s << " phi " << phases[i];
            }
        }
        std::vector<float> out;
        RunType(body.body, ramp, out, phases, -1.0f);
        EXPECT_TRUE(std::signbit(out[0]) && out[0] == 0.0f) << body.label;
    }
}

// A value function over values in out, in one body, with a constant shape.
std::vector<float> Apply(ZPhaseBendKernel* body, std::vector<float> values, float s) {
    body(values.data(), nullptr, &s, 0, 30, (int32_t)values.size());
    return values;
}

// Invert, Maximize and Zero under in every body, groups and tail (19
// values: 16 in groups, 3 in the tail), the thresholds met exactly.
TEST(WaveTransforms, AmplitudeRules) {
    const std::vector<float> w = Uniform(19, 7, -1.5f, 1.5f);
    for (const auto& body : AllBendBodies(ApplyInvertType19)) {
        for (float s : {0.0f, 0.3f, 0.75f, 1.0f, 1.25f}) {
            const std::vector<float> out = Apply(body.body, w, s);
            for (size_t i = 0; i < w.size(); ++i) {
                const double t = 2.0 * s - 1;
                EXPECT_NEAR(out[i], w[i] < t ? w[i] : 2.0 * s - w[i], 2.4e-7) << body.label << " s " << s;
            }
        }
        // A sample at the threshold 2 s - 1 turns over to 1, in groups and
        // in the tail.
        EXPECT_EQ(Apply(body.body, std::vector<float>(19, 0.5f), 0.75f), std::vector<float>(19, 1.0f));
    }
    for (const auto& body : AllBendBodies(ApplyMaximizeType20)) {
        EXPECT_EQ(Apply(body.body, {-1, 0.5f, 1, 0.99f, -0.3f}, 1.0f), std::vector<float>(5, 1.0f));
        const std::vector<float> out = Apply(body.body, w, 0.6f);
        const float floor = 2.0f * 0.6f - 1.0f;
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_EQ(out[i], std::max(w[i], floor)) << body.label;
        const std::vector<float> within = {-1, -0.5f, 0, 0.7f, 1};
        EXPECT_EQ(Apply(body.body, within, 0.0f), within) << body.label;
    }
    for (const auto& body : AllBendBodies(ApplyZeroUnderType21)) {
        const std::vector<float> in = {0.5f, -0.5f, 0.49999997f, -0.5000001f, kNaN, 0.0f, 1.0f, -2.0f};
        const std::vector<float> want = {0.5f, -0.5f, 0.0f, -0.5000001f, 0.0f, 0.0f, 1.0f, -2.0f};
        const std::vector<float> out = Apply(body.body, in, 0.5f);
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_TRUE(kt::Identical(out[i], want[i])) << body.label << " " << in[i];
        EXPECT_EQ(Apply(body.body, {0.3f, 1.0f, -0.7f, 2.0f}, kNaN), std::vector<float>(4, 0.0f))
            << body.label;
    }
}

// Power: |w|^(20^(2 s - 1)) with the sign of w, in every body within a few
// units in the last place of the exponent's effect; 0, 1 and -1 exactly.
TEST(WaveTransforms, PowerOfTheMagnitude) {
    const std::vector<float> w = Uniform(203, 8, -1.0f, 1.0f);
    const std::vector<float> perSample = Uniform(203, 9);
    for (const auto& body : AllBendBodies(ApplyPowerType22)) {
        for (float s : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f, -1.0f}) {
            const bool perSampleShape = s < 0;
            std::vector<float> out = w;
            body.body(out.data(), nullptr, perSampleShape ? perSample.data() : &s, 0, perSampleShape ? 0 : 30,
                      (int32_t)out.size());
            for (size_t i = 0; i < w.size(); ++i) {
                const double sv = perSampleShape ? perSample[i] : s;
                const double e = std::pow(20.0, 2 * sv - 1), l = std::fabs(e * std::log(std::fabs(w[i])));
                const double want = std::copysign(std::pow(std::fabs(w[i]), e), w[i]);
                ASSERT_NEAR(out[i], want, std::fabs(want) * (4 + 8 * l) * 1.2e-7 + 1e-37)
                    << body.label << " s " << sv << " w " << w[i];
            }
        }
        for (float s : {0.0f, 0.3f, 0.5f, 1.0f}) {
            const std::vector<float> fixed = {0.0f,  1.0f, -1.0f, -0.0f, 0.0f, 1.0f,
                                              -1.0f, 0.0f, 1.0f,  -1.0f, 0.0f};
            const std::vector<float> out = Apply(body.body, fixed, s);
            for (size_t i = 0; i < fixed.size(); ++i)
                EXPECT_TRUE(kt::Identical(out[i], fixed[i] == 0 ? 0.0f : fixed[i]))
                    << body.label << " s " << s;
        }
        const std::vector<float> out = Apply(body.body, std::vector<float>(9, -0.5f), 1.0f);
        for (float v : out)
            EXPECT_NEAR(v, -std::pow(0.5, 20), 2e-6 * std::pow(0.5, 20)) << body.label;
    }
}

// Quantize: floor(phi x) / x with x = 100 s^2 + 2, in every body; at s = 0
// the two halves of the period.
TEST(WaveTransforms, QuantizedPositions) {
    const int32_t count = 203;
    const std::vector<float> phases = Phases(count, 10), perSample = Uniform(count, 11, -1.0f, 1.0f);
    for (const auto& body : AllBendBodies(QuantizePhaseType23)) {
        for (float s : {0.0f, 0.5f, 1.0f, 0.37f, -0.6f, 2.0f}) {
            for (bool perSampleShape : {false, true}) {
                std::vector<float> out(count);
                body.body(out.data(), phases.data(), perSampleShape ? perSample.data() : &s, 0,
                          perSampleShape ? 0 : 30, count);
                for (int32_t i = 0; i < count; ++i) {
                    const double sv = perSampleShape ? perSample[i] : s, x = 100 * sv * sv + 2;
                    const double steps = phases[i] * x;
                    if (std::fabs(steps - std::round(steps)) < 1e-4 && steps > 0.5) continue;
                    ASSERT_NEAR(out[i], std::floor(steps) / x, 2.4e-7) << body.label << " s " << sv;
                }
            }
        }
        std::vector<float> out(count);
        const float zero = 0.0f;
        body.body(out.data(), phases.data(), &zero, 0, 30, count);
        for (int32_t i = 0; i < count; ++i) {
            const float want = phases[i] < 0.5f ? 0.0f : phases[i] < 1.0f ? 0.5f : 1.0f;
            EXPECT_NEAR(out[i], want, 6e-8) << body.label << " phi " << phases[i];
        }
    }
}

// Type 25 at s = 1 on a sine gives sin(2 pi phi) sin(2 pi (1 - phi)); at
// s = 0 exactly the plain reading.
TEST(WaveTransformTypes, ModulationWithTheReversedReading) {
    GuardedTable sine(TableKind::Sine, false);
    const std::vector<float> phases = Phases(41, 12);
    std::vector<float> out;
    const auto bodies = AllBendBodies(OscillatorType25);
    for (size_t k = 0; k < bodies.size(); ++k) {
        const auto& body = bodies[k];
        RunType(body.body, sine, out, phases, 0.0f, true);
        EXPECT_EQ(out, PlainRead(sine, phases, k, true)) << body.label;
        for (float s : {1.0f, 0.4f}) {
            RunType(body.body, sine, out, phases, s);
            for (size_t i = 0; i < phases.size(); ++i) {
                const double a = std::sin(2 * M_PI * phases[i]);
                EXPECT_NEAR(out[i], a * (1 - s - s * a), 3e-6) << body.label << " " << i;
                if (s == 1.0f) {
                    EXPECT_LE(out[i], 1e-6) << body.label;
                }
            }
        }
    }
}

// The recursive types on a sine table against the formulas in double:
// table(u(a)) and table(u(table(u(a)))) mixed in by s, and the widened
// reads at g(a, d) for types 28 and 29.
TEST(WaveTransformTypes, RecursiveReads) {
    GuardedTable sine(TableKind::Sine, true);
    const std::vector<float> phases = Phases(45, 13);
    const auto T = [](double x) { return std::sin(2 * M_PI * x); };
    const auto u = [](double v) { return std::max(std::min(0.5 * v + 0.5, 1.0), 0.0); };
    const auto g = [](double v, double d) { return (std::max(std::min(v, 1.0), -1.0) + 1) * d; };
    struct Case {
        ZKernel<ZOscillatorTypeKernel>* kernel;
        std::function<double(double a, double s)> value;
        double tolerance;
    };
    const Case cases[] = {
        {&OscillatorType26, [&](double a, double s) { return a + s * (T(u(a)) - a); }, 1e-5},
        {&OscillatorType27, [&](double a, double s) { return a + s * (T(u(T(u(a)))) - a); }, 1e-5},
        {&OscillatorType28, [&](double a, double s) { return T(g(a, 8 * s * s + 0.5)); }, 1e-4},
        {&OscillatorType29,
         [&](double a, double s) {
             const double d = 2 * s * s + 0.5;
             return T(g(T(g(a, d)), d));
         },
         1e-4},
    };
    for (const Case& c : cases) {
        for (const auto& body : AllBendBodies(*c.kernel)) {
            for (float s : {0.0f, 0.3f, 1.0f, -0.7f}) {
                std::vector<float> out, mirrored;
                RunType(body.body, sine, out, phases, s, true);
                for (size_t i = 0; i < phases.size(); ++i)
                    ASSERT_NEAR(out[i], c.value(T(phases[i]), s), c.tolerance)
                        << c.kernel->Name() << " " << body.label << " s " << s << " phi " << phases[i];
                // The widened types take the depth from s^2.
                if (c.kernel == &OscillatorType28 || c.kernel == &OscillatorType29) {
                    RunType(body.body, sine, mirrored, phases, -s, true);
                    EXPECT_EQ(out, mirrored) << body.label;
                }
            }
        }
    }
    // A sample of 1 at s = 1 sends type 28 to position 17, the table's start.
    for (const auto& body : AllBendBodies(OscillatorType28)) {
        std::vector<float> out;
        RunType(body.body, sine, out, std::vector<float>(9, 0.25f), 1.0f);
        EXPECT_EQ(out, std::vector<float>(9, 0.0f)) << body.label;
    }
    // At s = 0 and s = 1 the mixed types are the plain and the recursive read.
    const auto bodies = AllBendBodies(OscillatorType26);
    for (size_t k = 0; k < bodies.size(); ++k) {
        const auto& body = bodies[k];
        std::vector<float> plain, recursive, widened;
        RunType(body.body, sine, plain, phases, 0.0f);
        EXPECT_EQ(plain, PlainRead(sine, phases, k)) << body.label;
        RunType(body.body, sine, recursive, phases, 1.0f);
        RunType(OscillatorType28.Bodies().generic, sine, widened, phases, 0.0f);
        for (size_t i = 0; i < phases.size(); ++i)
            EXPECT_NEAR(recursive[i], widened[i], 1e-6) << body.label;
    }
}

// The chunked types over 600 samples with a per-sample shape: every sample
// as if the kernel ran on it alone.
TEST(WaveTransformTypes, ChunksAreInvisible) {
    GuardedTable sine(TableKind::Sine, false);
    const int32_t count = 600;
    const std::vector<float> phases = Phases(count, 14);
    std::vector<float> shape(count);
    for (int32_t i = 0; i < count; ++i)
        shape[i] = (float)i / count;
    for (auto* kernel : {&OscillatorType17, &OscillatorType25, &OscillatorType26, &OscillatorType27}) {
        for (const auto& body : AllBendBodies(*kernel)) {
            std::vector<float> out(count);
            body.body(sine.State(), out.data(), phases.data(), shape.data(), 0, count, false);
            for (int32_t i = 0; i < count; ++i) {
                float alone = 0;
                body.body(sine.State(), &alone, &phases[i], &shape[i], 0, 1, false);
                ASSERT_NEAR(out[i], alone, 1e-5) << kernel->Name() << " " << body.label << " " << i;
            }
        }
    }
}

} // namespace
} // namespace wave_transforms_test
