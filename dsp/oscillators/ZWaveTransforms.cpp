// The generic bodies of the wave transforms and their type kernels: blocks
// of 4, then single samples; the maths library throughout, the processor's
// reciprocal estimate (SSE) for the quotients of a block.
#include "dsp/oscillators/ZWaveTransforms.h"

#include "dsp/oscillators/ZWaveTransformScalar.h"
// Of the lookup header only the table reads serve here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/oscillators/ZWavetableLookupGeneric.h"
#pragma GCC diagnostic pop

namespace kernels::generic {
namespace {
namespace transformblocks {

using phasebend::BlocksThenSingles;
using phasebend::ShapeAt;

// out[i] = g(out[i], kScale s^2 + 0.5).
template <int kScale> // a whole number: float template arguments are not portable
void WidenAll(float* out, const float* shape, int32_t index, int32_t shift, int32_t count) {
    // out is passed as input and output: each sample is read before its own place is written. An
    // input in -1..1 lands in 0..2 d, which is 0..1 at s = 0.
    phasebend::SingleSamples(out, out, shape, index, shift, 0, count, [](float w, float s) {
        return wavetransform::Widen<false>(w, wavetransform::Depth<false>(s, float(kScale)));
    });
}

// out[i] = group(out[i], s) in the blocks, tail(out[i], s) for the rest.
template <class Group, class Tail>
[[gnu::always_inline]] inline void Transform(float* out, const float* shape, int32_t index, int32_t shift,
                                             int32_t count, Group group, Tail tail) {
    // With out in the place of phases, the blocked walk hands each function the current sample
    // value. For a count of 7, samples 0 to 3 go through group and 4 to 6 through tail, so the two
    // must be the same curve up to rounding.
    phasebend::BlockedThenSingles(out, out, shape, index, shift, count, group, tail);
}

} // namespace transformblocks
} // namespace

// Blocks: both segments from refined quotients, the second divisor 1 - d.
void BendPhaseType14(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                     int32_t count) {
    using namespace transformblocks;
    BlocksThenSingles(
        out, phases, shape, index, shift, count,
        [&](int32_t at) {
            float t[4], d[4], u1[4], u2[4], v2[4], q1[4], q2[4];
            for (int32_t j = 0; j < 4; ++j) {
                // The mirrored phase falls from 1 to 0 at mid-cycle and rises to 1 again, so the
                // knee below shapes both halves symmetrically.
                t[j] = wavetransform::Mirror(phases[at + j]);
                // d lies in 0.01..0.99 for s in 0..1, which keeps both d and 1 - d away from zero
                // as divisors.
                d[j] = 0.98f * ShapeAt(shape, index + at + j, shift) + 0.01f;
                u1[j] = t[j] * 0.5f;
                u2[j] = (t[j] - d[j]) * 0.5f;
                v2[j] = 1.0f - d[j];
            }
            phasebend::Quotients4(u1, d, q1);
            phasebend::Quotients4(u2, v2, q2);
            // Both segments give 0.5 at t = d, so the choice there makes no jump. With s = 0.5 and
            // phi = 0.9, t is 0.8 and d is 0.5: 0.15 / 0.5 + 0.5 = 0.8.
            for (int32_t j = 0; j < 4; ++j)
                out[at + j] = t[j] > d[j] ? q2[j] + 0.5f : q1[j];
        },
        wavetransform::Type14Single);
}

void BendPhaseType15(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                     int32_t count) {
    // The power bend of type 2 on the mirrored phase, here with the cap: the rising branch stops
    // at 1 and the falling one at 0, so the position stays in 0..1.
    phasebend::BlockedThenSingles(
        out, phases, shape, index, shift, count,
        [](float phi, float s) { return phasebend::PowerBendBlocked<true>(wavetransform::Mirror(phi), s); },
        [](float phi, float s) { return phasebend::PowerBendSingle<true>(wavetransform::Mirror(phi), s); });
}

void BendPhaseType16(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                     int32_t count) {
    // With s = 0.5 the position rises to 0.5 and falls back, so 0.3 and 0.7 both read 0.3. Any
    // other s leaves a jump at phi = s: for 0.8 it drops from 0.8 to 0.2.
    phasebend::SingleSamples(out, phases, shape, index, shift, 0, count, wavetransform::Type16Single);
}

void BlendReversedType17(float* out, const float* back, const float* shape, int32_t index, int32_t shift,
                         int32_t count) {
    // out holds the first operand on entry and is overwritten, back is only read. s = 0 keeps out;
    // 0.2 and 0.6 at s = 0.25 give 0.3.
    for (int32_t i = 0; i < count; ++i)
        out[i] = wavetransform::Blend<false>(out[i], back[i], phasebend::ShapeAt(shape, index + i, shift));
}

void ApplyInvertType19(float* out, const float*, const float* shape, int32_t index, int32_t shift,
                       int32_t count) {
    // With s = 0.75 the threshold t is 0.5: a value of 0.8 becomes 0.7 in either form, one under t
    // passes. At s = 0 values from -1 up are negated. The unnamed pointer keeps the argument list
    // of the kernels that read a second signal.
    transformblocks::Transform(out, shape, index, shift, count, wavetransform::InvertGroup,
                               wavetransform::InvertTail);
}

void ApplyMaximizeType20(float* out, const float*, const float* shape, int32_t index, int32_t shift,
                         int32_t count) {
    // The lower limit 2 s - 1 climbs from -1 to 1 with s, so at s = 0 a signal in -1..1 passes
    // unchanged.
    transformblocks::Transform(out, shape, index, shift, count, wavetransform::Maximize,
                               wavetransform::Maximize);
}

void ApplyZeroUnderType21(float* out, const float*, const float* shape, int32_t index, int32_t shift,
                          int32_t count) {
    // A value whose magnitude equals s is kept: with s = 0.5, -0.5 stays and 0.4 becomes 0.
    transformblocks::Transform(out, shape, index, shift, count, wavetransform::ZeroUnder,
                               wavetransform::ZeroUnder);
}

void ApplyPowerType22(float* out, const float*, const float* shape, int32_t index, int32_t shift,
                      int32_t count) {
    // The exponent is 1 at s = 0.5, below 1 under it and above 1 over it, so magnitudes inside
    // 0..1 grow or shrink. The power is taken of the magnitude and the sign put back, since a
    // negative base with a fractional exponent would give NaN.
    transformblocks::Transform(out, shape, index, shift, count, wavetransform::PowerGroup,
                               wavetransform::PowerTail<false>);
}

// Blocks: the quotient from the refined reciprocal estimate.
void QuantizePhaseType23(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                         int32_t count) {
    using namespace transformblocks;
    BlocksThenSingles(
        out, phases, shape, index, shift, count,
        [&](int32_t at) {
            float x[4], y[4];
            for (int32_t j = 0; j < 4; ++j) {
                // x is at least 2, so the division cannot meet zero; it need not be whole.
                x[j] = wavetransform::Steps<false>(ShapeAt(shape, index + at + j, shift));
                // The floor comes before the estimated division, so the estimate's error cannot
                // move a sample to a neighbouring step. At s = 0, x is 2 and phi = 0.7 gives
                // floor(1.4) / 2 = 0.5.
                y[j] = __builtin_floorf(phases[at + j] * x[j]);
            }
            phasebend::Quotients4(y, x, out + at);
        },
        wavetransform::QuantizeSingle<false>);
}

void ModulateReversedType25(float* out, const float* back, const float* shape, int32_t index, int32_t shift,
                            int32_t count) {
    // s fades from the plain signal to its product with back: 0.5 and 0.4 at s = 0.5 give (0.2 -
    // 0.5) 0.5 + 0.5 = 0.35.
    for (int32_t i = 0; i < count; ++i)
        out[i] = wavetransform::Modulate<false>(out[i], back[i], phasebend::ShapeAt(shape, index + i, shift));
}

void RecursivePosition(float* out, const float* values, int32_t count) {
    // Turns a signal value into a table position: -1 gives 0, 0.5 gives 0.75, and values beyond
    // -1..1 are held at the ends.
    for (int32_t i = 0; i < count; ++i)
        out[i] = wavetransform::PeriodPosition<false>(values[i]);
}

void WidenValueType28(float* out, const float*, const float* shape, int32_t index, int32_t shift,
                      int32_t count) {
    // At s = 0.5 the depth is 8 * 0.25 + 0.5 = 2.5, so the result spans 0..5.
    transformblocks::WidenAll<8>(out, shape, index, shift, count);
}

void WidenValueType29(float* out, const float*, const float* shape, int32_t index, int32_t shift,
                      int32_t count) {
    // The same curve with a smaller scale: at s = 0.5 the depth is 1 and the result spans 0..2.
    transformblocks::WidenAll<2>(out, shape, index, shift, count);
}

#include "dsp/oscillators/ZWaveTransformBodies.inc"

} // namespace kernels::generic

// Type goes unused here; the list passes it for expansions that need the signature.
#define TZ_WAVE_TRANSFORM_DEFINE(Type, Name) TZ_KERNEL_GENERIC_AVX2_AVX512(Name);
TZ_WAVE_TRANSFORM_KERNELS(TZ_WAVE_TRANSFORM_DEFINE)
#undef TZ_WAVE_TRANSFORM_DEFINE
