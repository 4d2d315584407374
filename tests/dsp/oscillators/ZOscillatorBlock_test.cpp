/*
 * Checks how a block of oscillator samples becomes phase and shape arrays, and what the type
 * dispatch does with them. The block tests go through Render, which empties the handed list and
 * runs the block code with Record as the renderer, so they can compare the arrays themselves. That
 * list and the throw flag are shared, so a test must read handed before its next Render and switch
 * the flag off again. The last two tests use no recorder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "base/ZBlockPool.h"
#include "dsp/ZRamps.h"
#include "dsp/oscillators/ZOscillatorBlock.h"
#include "dsp/oscillators/ZOscillatorKernels.h"
#include "tests/dsp/oscillators/WavetableTestSupport.h"

namespace oscillator_block_test {
using namespace oscillator_test;
namespace {

// The phase of one counter step: 0xFFFFFFFF maps to 1.0, so the divisor is 2^32 - 1 and not 2^32.
constexpr double kUnit = 1.0 / 4294967295.0;

// What a block hands to the type dispatch, piece by piece: the calls, and
// the first and last few entries of each piece's arrays.
struct Handed {
    uint32_t type = 0;
    float* out = nullptr;
    int32_t shift = -1;
    int32_t count = 0;
    bool cubic = false;
    bool onStack = false;
    std::vector<float> phases, shape;
};
std::vector<Handed> handed;
bool throwFromRenderer = false;

// Copies values out of the arrays instead of keeping pointers, as the scratch memory belongs to
// the caller and may be reused after the call.
void Record(const ZOscillatorState&, uint32_t type, float* out, const float* phases, const float* shape,
            int32_t shift, int32_t count, bool cubic) {
    Handed h;
    h.type = type;
    h.out = out;
    h.shift = shift;
    h.count = count;
    h.cubic = cubic;
    // An address within 1 MiB of this local counts as the stack; pool blocks are expected to lie
    // further away.
    int local = 0;
    // The caller's frame lies just above this one.
    h.onStack = std::abs((const char*)phases - (const char*)&local) < (1 << 20);
    // Shift 0 comes with one shape per sample; otherwise only shape[0] is read, since the array
    // may hold a single entry.
    const int32_t shapeCount = shift == 0 ? count : 1;
    // Up to 16 entries are kept whole; a count of 40 keeps 0 to 7, then 32 to 39, so back() is the
    // last sample.
    for (int32_t i = 0; i < count; i = (i == 7 && count > 16) ? count - 8 : i + 1)
        h.phases.push_back(phases[i]);
    for (int32_t i = 0; i < shapeCount; i = (i == 7 && shapeCount > 16) ? shapeCount - 8 : i + 1)
        h.shape.push_back(shape[i]);
    handed.push_back(h);
    // Throws only after recording, while the caller still holds its scratch arrays.
    if (throwFromRenderer) throw std::runtime_error("renderer");
}

double Render(int32_t type, float* out, double phase, double phaseStep, double shapeStart, double shapeStep,
              int32_t count, bool cubic = false) {
    static GuardedTable sine(TableKind::Sine, true);
    handed.clear();
    return RenderOscillatorBlockThrough(&Record, sine.State(), type, out, phase, phaseStep, shapeStart,
                                        shapeStep, count, cubic);
}

TEST(OscillatorBlock, TypeZeroIsThePlainOscillator) {
    GuardedTable sine(TableKind::Sine, false);
    for (bool cubic : {false, true}) {
        std::vector<float> out(300), expected(300);
        const auto& oscillator = cubic ? WavetableOscillatorCubicF : WavetableOscillatorLinearF;
        const double next = oscillator(sine.State(), expected.data(), 0.3, 0.0173, 300);
        EXPECT_EQ(RenderOscillatorBlock(sine.State(), 0, out.data(), 0.3, 0.0173, 0.5, 0.1, 300, cubic),
                  next);
        EXPECT_EQ(out, expected);
    }
    std::vector<float> out(4);
    // Four steps of 0.25 from 0.25 reach 1.25, whose fraction is the 0.25 handed back.
    EXPECT_NEAR(Render(0, out.data(), 0.25, 0.25, 0, 0, 4), 0.25, 1e-8);
    EXPECT_TRUE(handed.empty()) << "type 0 filled a phase array";
}

TEST(OscillatorBlock, OtherTypesGetThePhaseRampAndReturnItsResult) {
    std::vector<float> out(40), phases(40);
    const double next = PhaseRampF(phases.data(), 0.7, -0.031, 40);
    EXPECT_EQ(Render(7, out.data(), 0.7, -0.031, 0.2, 0, 40, true), next);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].type, 7u);
    EXPECT_EQ(handed[0].out, out.data());
    EXPECT_EQ(handed[0].count, 40);
    EXPECT_TRUE(handed[0].cubic);
    EXPECT_EQ(handed[0].phases[0], phases[0]);
    EXPECT_EQ(handed[0].phases.back(), phases[39]);
    // A count of 0 hands nothing on and returns the start phase's fraction.
    EXPECT_EQ(Render(7, out.data(), 2.5, 0.1, 0, 0, 0), 0.5);
    EXPECT_TRUE(handed.empty());
}

TEST(OscillatorBlock, ShapeArraysFollowTheStep) {
    struct Case {
        double start, step;
        int32_t count;
        int32_t shift;
        std::vector<float> shape;
    };
    // Steps of 1e-11 or NaN count as constant and give one value with shift 30, while 1e-10
    // already makes a ramp. A longer ramp is clamped to 0 to 1: 0.5 plus three steps of 0.25 is
    // 1.25 and arrives as 1.0. A constant shape passes unclamped, as -0.5 shows.
    const Case cases[] = {
        {0.5, 0.25, 4, 0, {0.5f, 0.75f, 1.0f, 1.0f}},
        {0.25, -0.125, 4, 0, {0.25f, 0.125f, 0.0f, 0.0f}},
        {0.4, 0.0, 4, 30, {0.4f}},
        {0.4, 1e-11, 4, 30, {0.4f}},
        {0.4, -1e-11, 4, 30, {0.4f}},
        {0.4, std::numeric_limits<double>::quiet_NaN(), 4, 30, {0.4f}},
        {0.4, 1e-10, 2, 0, {0.4f, (float)(0.4 + 1e-10)}},
        // A single sample with a ramp: the start unclamped, one per sample.
        {1.5, 0.25, 1, 0, {1.5f}},
        {-0.5, 0.0, 3, 30, {-0.5f}},
    };
    for (const Case& c : cases) {
        std::vector<float> out(8);
        Render(3, out.data(), 0.0, 0.1, c.start, c.step, c.count);
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].shift, c.shift) << c.start << " " << c.step;
        EXPECT_EQ(handed[0].shape, c.shape) << c.start << " " << c.step;
    }
}

// Scratch arrays: on the stack up to 1,024 samples, from the block pool
// above, given back also when an exception passes.
TEST(OscillatorBlock, LargeBlocksBorrowFromTheBlockPool) {
    std::vector<float> out(1025);
    // 1,025 floats take the size class of 16,384 bytes.
    const int32_t sizeClass = 3;
    // Emptied first, so that FreeCount afterwards counts just the blocks these renders gave back.
    ZBlockPool::ReleaseAll();
    Render(5, out.data(), 0.0, 0.01, 0.5, 0.0, 1024);
    EXPECT_TRUE(handed[0].onStack);
    EXPECT_EQ(ZBlockPool::FreeCount(sizeClass), 0);
    Render(5, out.data(), 0.0, 0.01, 0.5, 0.0, 1025);
    EXPECT_FALSE(handed[0].onStack);
    EXPECT_EQ(ZBlockPool::FreeCount(sizeClass), 1) << "constant shape: one entry on the stack";
    ZBlockPool::ReleaseAll();
    // A moving shape needs its own array of 1,025 floats besides the phases, hence two blocks.
    Render(5, out.data(), 0.0, 0.01, 0.5, 0.001, 1025);
    EXPECT_EQ(ZBlockPool::FreeCount(sizeClass), 2);
    throwFromRenderer = true;
    EXPECT_THROW(Render(5, out.data(), 0.0, 0.01, 0.5, 0.001, 1025), std::runtime_error);
    // The flag is global and would make later renders throw.
    throwFromRenderer = false;
    EXPECT_EQ(ZBlockPool::FreeCount(sizeClass), 2) << "blocks lost to the exception";
}

// Blocks beyond 16 M samples go in pieces whose phases and shapes continue
// exactly where one ramp over the whole block would be.
TEST(OscillatorBlock, LongBlocksGoInPiecesWithTheSameArrays) {
    const int32_t piece = 1 << 24, count = piece + 5;
    std::vector<float> out(count), phases(count), shape(count);
    const double next = PhaseRampF(phases.data(), 0.123, 0.000321, count);
    // The shape climbs from -0.2 to about 0.9, so roughly the first 18 percent is clamped to 0 and
    // the second piece lies on the slope.
    RampF(shape.data(), count, -0.2, 1.1 / count);
    for (float& v : shape)
        v = std::max(std::min(v, 1.0f), 0.0f);
    EXPECT_EQ(Render(9, out.data(), 0.123, 0.000321, -0.2, 1.1 / count, count), next);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].count, piece);
    EXPECT_EQ(handed[1].count, 5);
    EXPECT_EQ(handed[1].out, out.data() + piece);
    EXPECT_EQ(handed[0].phases.back(), phases[piece - 1]);
    // Five entries are few enough for Record to keep them all, so the whole second piece is
    // compared.
    EXPECT_EQ(handed[1].phases, std::vector<float>(phases.begin() + piece, phases.end()));
    EXPECT_EQ(handed[0].shape.back(), shape[piece - 1]);
    EXPECT_EQ(handed[1].shape, std::vector<float>(shape.begin() + piece, shape.end()));
}

TEST(OscillatorBlock, PhaseOfExactCounterRestartsAtThatCounter) {
    GuardedTable table(TableKind::Constant, true);
    std::mt19937 rng(11);
    std::vector<uint32_t> counters = {0,           1,           2,           0x7FFFFFFFu,
                                      0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (int i = 0; i < 1000; ++i)
        counters.push_back(rng());
    for (uint32_t c : counters) {
        // A count of 0 writes nothing, so out may be null, and the returned phase shows the
        // counter that the start phase was converted to.
        const double phase =
            WavetableOscillatorLinearF(table.State(), nullptr, PhaseOfExactCounter(c), 0.0, 0);
        EXPECT_EQ(phase, (double)c * kUnit) << c;
    }
}

// Every type index, out-of-range ones included: type 0 reads the table, a
// type without a kernel (and any other number) leaves out as it was.
TEST(OscillatorType, DispatchesEveryTypeIndex) {
    GuardedTable sine(TableKind::Sine, true);
    const std::vector<float> phases = {0.0f, 0.25f, 0.5f, 0.75f, 0.1f};
    const float shape[] = {0.5f};
    for (bool cubic : {false, true}) {
        // -7 lies outside the sine's range, so an untouched entry can't be mistaken for a rendered
        // one.
        std::vector<float> out(5, -7.0f), expected(5);
        RenderOscillatorType(sine.State(), 0, out.data(), phases.data(), shape, 30, 5, cubic);
        (cubic ? OscillatorType0B : OscillatorType0)(sine.State(), expected.data(), phases.data(), 5);
        EXPECT_EQ(out, expected);
    }
    const uint32_t types[] = {30, 31, 1000, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t type = 1; type < 40; ++type) {
        // Types below 30 may or may not have a kernel; for those that do, the call only has to
        // run, as their samples aren't compared here.
        const bool built = OscillatorTypeKernel(type) != nullptr;
        EXPECT_FALSE(type >= 30 && built);
        std::vector<float> out(5, -7.0f);
        RenderOscillatorType(sine.State(), type, out.data(), phases.data(), shape, 30, 5, false);
        if (!built) {
            EXPECT_EQ(out, std::vector<float>(5, -7.0f)) << type;
        }
    }
    for (uint32_t type : types) {
        EXPECT_EQ(OscillatorTypeKernel(type), nullptr);
        std::vector<float> out(5, -7.0f), phaseArray(5);
        RenderOscillatorType(sine.State(), type, out.data(), phases.data(), shape, 30, 5, false);
        EXPECT_EQ(out, std::vector<float>(5, -7.0f)) << type;
        // Even when nothing is rendered the block advances the phase, so its result must equal
        // that of the plain ramp. The cast below turns 0x80000000 and 0xFFFFFFFF into negative
        // type numbers.
        const double next = PhaseRampF(phaseArray.data(), 0.1, 0.2, 5);
        EXPECT_EQ(
            RenderOscillatorBlock(sine.State(), (int32_t)type, out.data(), 0.1, 0.2, 0.5, 0.0, 5, false),
            next);
        EXPECT_EQ(out, std::vector<float>(5, -7.0f)) << type;
    }
}

} // namespace
} // namespace oscillator_block_test
