// The generic bodies of the phase bends and their type kernels: blocks of 4,
// then single samples; the maths library throughout, the processor's
// reciprocal estimate (SSE) for the quotients of a block.
#include "dsp/oscillators/ZPhaseBends.h"

#include "dsp/oscillators/ZPhaseBendScalar.h"
// Of the lookup header only the table reads serve here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/oscillators/ZWavetableLookupGeneric.h"
#pragma GCC diagnostic pop
#include "platform/perf/VectorOps.h"

namespace kernels::generic {
namespace {
namespace bendblocks {

using phasebend::BlocksThenSingles;
using phasebend::Quotients4;
using phasebend::ShapeAt;

// Types 1 and 13 in a block: both segments from refined quotients, the
// second divisor taken as 1 - c.
template <bool kSplit>
void KneeBlock(float* out, const float* phases, const float* shape, int32_t at, int32_t shift) {
    // out and phases already point at the block, while shape is still the caller's whole array and
    // at the absolute sample place: the shift must act on index plus sample, not on a place within
    // the block.
    float u1[4], v1[4], u2[4], v2[4], q1[4], q2[4], c[4];
    for (int32_t j = 0; j < 4; ++j) {
        const float phi = phases[j];
        c[j] = 0.98f * ShapeAt(shape, at + j, shift) + 0.01f;
        v1[j] = c[j];
        // With s in 0..1 the knee c stays in 0.01..0.99, so neither divisor reaches zero.
        v2[j] = 1.0f - c[j];
        u1[j] = kSplit ? phi : phi * 0.5f;
        // The split form counts back from the end of the cycle: its quotient runs from -1 at the
        // knee to 0 at phi = 1, and the 1 added below lifts it to 0..1.
        u2[j] = kSplit ? phi - 1.0f : (phi - c[j]) * 0.5f;
    }
    // Both segments are worked out for all four lanes and the choice is made afterwards.
    Quotients4(u1, v1, q1);
    Quotients4(u2, v2, q2);
    for (int32_t j = 0; j < 4; ++j) {
        if constexpr (kSplit) {
            // At phi = c the second segment applies, so the position falls from nearly 1 back to
            // 0. With c = 0.5, phi = 0.75 gives -0.25 / 0.5 + 1 = 0.5.
            out[j] = phases[j] < c[j] ? q1[j] : q2[j] + 1.0f;
        } else {
            // Both segments meet at 0.5 on the knee. With s = 0.5, c is 0.5 and the bend is the
            // identity: phi = 0.75 gives 0.125 / 0.5 + 0.5 = 0.75.
            out[j] = phases[j] <= c[j] ? q1[j] : q2[j] + 0.5f;
        }
    }
}

// Types 1 and 13: knee blocks, then single(phi, s).
template <bool kSplit, class Single>
[[gnu::always_inline]] inline void Knee(float* out, const float* phases, const float* shape, int32_t index,
                                        int32_t shift, int32_t count, Single single) {
    BlocksThenSingles(
        out, phases, shape, index, shift, count,
        [&](int32_t at) { KneeBlock<kSplit>(out + at, phases + at, shape, index + at, shift); }, single);
}

} // namespace bendblocks
} // namespace

void BendPhaseSync(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                   int32_t count) {
    // The position is not wrapped here: s = 1 and phi = 0.25 give 4.
    phasebend::SingleSamples(out, phases, shape, index, shift, 0, count,
                             [](float phi, float s) { return (1.0f + 15.0f * s) * phi; });
}

void BendPhaseAsync(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                    int32_t count) {
    // The two forms differ only in the order of the products, hence in rounding; s = 1 and phi =
    // 0.5 give 4.25 in both.
    phasebend::BlockedThenSingles(
        out, phases, shape, index, shift, count,
        [](float phi, float s) { return ((phi * phi) * 15.0f) * s + phi; },
        [](float phi, float s) { return (phi * phi) * (15.0f * s) + phi; });
}

void OffsetPhase(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                 int32_t count) {
    phasebend::SingleSamples(out, phases, shape, index, shift, 0, count,
                             [](float phi, float s) { return phi + s; });
}

void BendPhaseType1(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                    int32_t count) {
    // The flag and the single function must name the same curve, or the last count % 4 samples
    // would leave it.
    bendblocks::Knee<false>(out, phases, shape, index, shift, count, phasebend::Type1Single);
}

void BendPhaseType13(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                     int32_t count) {
    bendblocks::Knee<true>(out, phases, shape, index, shift, count, phasebend::Type13Single);
}

void BendPhaseType3(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                    int32_t count) {
    using namespace bendblocks;
    BlocksThenSingles(
        out, phases, shape, index, shift, count,
        [&](int32_t at) {
            // a is at least 0.01 for s in 0..1, so the estimate never meets a zero divisor.
            float a[4], q[4];
            for (int32_t j = 0; j < 4; ++j)
                a[j] = 0.99f * ShapeAt(shape, index + at + j, shift) + 0.01f;
            Quotients4(phases + at, a, q);
            // A phase equal to a keeps its quotient, as in the single form. With s = 0.5, a is
            // 0.505: phi = 0.25 gives about 0.495, phi = 0.6 gives 0.
            for (int32_t j = 0; j < 4; ++j)
                out[at + j] = a[j] < phases[at + j] ? 0.0f : q[j];
        },
        phasebend::Type3Single);
}

// Blocks take k = 2^(3 c) with c = |2 s - 1| and the base phi or 1 - phi.
void BendPhaseType2(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                    int32_t count) {
    // At s = 0.5 the exponent is 1 and phi passes unchanged; at either end it is 8, so phi = 0.5
    // goes to about 0.004 for s = 1 and 0.996 for s = 0.
    phasebend::BlockedThenSingles(out, phases, shape, index, shift, count, phasebend::PowerBendBlocked<false>,
                                  phasebend::Type2Single);
}

void BendPhaseType11(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                     int32_t count) {
    // The exponent is 1 at s = 0.5, which leaves phi as it is; both halves meet at 0.5 whatever s
    // is.
    phasebend::SingleSamples(out, phases, shape, index, shift, 0, count, phasebend::Type11Single);
}

void ApplySyncedSineType7(float* out, const float* phases, const float* shape, int32_t index, int32_t shift,
                          int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // k runs from 1 to 16 over the shape range; where it is not whole, the sine does not end
        // its cycle at zero.
        const float k = 15.0f * phasebend::ShapeAt(shape, index + i, shift) + 1.0f;
        // This scales what out holds, so the table values must be there first.
        out[i] = out[i] * __builtin_sinf(k * (6.2831855f * phases[i]));
    }
}

// Blocks: the float cosine of the float product; u folds the last quarter
// onto the first.
void ApplyEdgeWindow(float* out, const float* phases, int32_t count) {
    const int32_t i = phasebend::BlocksOf4(count, [&](int32_t at) {
        for (int32_t j = at; j < at + 4; ++j) {
            const float phi = phases[j];
            // Taking off 0.5 is one whole period of the cosine below, so the value stays and the
            // argument is at most 2 pi for phi up to 1: phi = 0.875 gives u = 0.375 and g = 0.5,
            // like phi = 0.125.
            const float u = phi < 0.5f ? phi : phi - 0.5f;
            const float d = phi - 0.5f;
            // At exactly 0.25 and 0.75 the constant 1 is used, which is also the cosine form's
            // value there, so the window has no step.
            const float g = (d < 0 ? -d : d) > 0.25f ? 0.5f - 0.5f * __builtin_cosf(12.566371f * u) : 1.0f;
            out[j] = g * out[j];
        }
    });
    // i is the first sample the blocks left over: 8 for a count of 10, and equal to count when
    // that is a multiple of 4.
    phasebend::WindowSingles<phasebend::EdgeWindowSingle>(out, phases, i, count);
}

void ApplyHannWindow(float* out, const float* phases, int32_t count) {
    const int32_t i = phasebend::BlocksOf4(count, [&](int32_t at) {
        for (int32_t j = at; j < at + 4; ++j)
            out[j] = (0.5f - 0.5f * __builtin_cosf(6.2831855f * phases[j])) * out[j];
    });
    phasebend::WindowSingles<phasebend::HannWindowSingle>(out, phases, i, count);
}

#include "dsp/oscillators/ZPhaseBendBodies.inc"

} // namespace kernels::generic

// Stands after the namespace closes, because the header declares these kernel objects at global
// scope, beside the functions of the same names in the body namespaces.
#define TZ_PHASE_BEND_DEFINE(Type, Name) TZ_KERNEL_GENERIC_AVX2_AVX512(Name);
TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_DEFINE)
#undef TZ_PHASE_BEND_DEFINE
