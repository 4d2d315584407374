#pragma once
// Shaping kernels: a memoryless transfer curve applied to a block of floats,
// sample by sample, and mixed with the input. Seven curve groups (T0 sine,
// T1 cubic, T2 parabola, T3 rational, T4 hyperbolic tangent, T5 rational
// tangent, T6 arctangent), each with five entries: an antialiased form
// (first-order antiderivative smoothing, in double precision) and four plain
// forms chosen by a knee and a fold switch. ZFilterKernelTable hands out the
// entry for a set of switches and a curve type; each body of the table hands
// out the entries of its own body.
//
// Every plain entry copies the record and runs one of two kernels, with the
// square term (SquareWeight above 1e-8, compared in double) or without it.
// A kernel goes over the block in vector blocks (generic: 4 lanes; AVX2: 8,
// then 4; AVX-512: 16, 8, 4) and does the last count mod 4 samples one at a
// time; the vector blocks mix as x (1 - W) + W (y + S m^2), the remainder as
// x + W ((y - x) + S m^2). The wide bodies fuse multiply-adds and take their
// transcendental functions from inline approximations in the vector blocks,
// so their last bits differ from the generic body's, and within a body a
// sample's last bits may depend on its place in the block.
//
// Folding: TriangleFold(u) = f or 1 - f by the parity of n, with n the
// processor's truncation of u to a 32-bit integer and f = u - trunc(u); u at
// or beyond 2^31 (and NaN) gives n = -2^31, so such magnitudes fold to 0.
// Magnitudes of 1 or less are never folded, in any pass, so a sample's
// output does not depend on its place in the block whatever FoldScale holds.

#include <cstdint>

#include "dsp/ZKernel.h"

// The parameter record of every shaping entry. Fields 4 to 6 are read by
// no entry; they belong to the record's producer.
struct ZShapingParameters {
    float WetAmount;    // 0: input unchanged; 1: the shaped value alone
    float KneeLevel;    // knee forms: magnitudes below pass linearly
    float SquareWeight; // weight of the square term
    float Unread[3];
    float OutputScale;    // on the curve, the linear part and the antialiased quotient
    float CeilingLevel;   // clip forms: the output magnitude from |x| = 1 on
    float InputScale;     // on the curve's argument
    float CurveAmplitude; // on the curve's value (not read by type 3)
    float FoldScale;      // knee-fold forms: kept at 1 / (1 - KneeLevel) by the producer
};

// The state of an antialiased signal, carried from block to block.
struct ZShapingState {
    double PreviousInput;          // the scaled input of the last sample
    double PreviousAntiderivative; // the antiderivative there
    double PreviousRatio;          // the last difference quotient
};

// An entry: (record, state, input, output, count). The output may be the
// input; a count of 0 or less writes nothing. Plain entries ignore the state.
using ShapingKernelEntry = void(const ZShapingParameters* parameters, ZShapingState* state, const float* in,
                                float* out, int32_t count);
// A kernel behind a plain entry: (record copy, output, input, count).
using ZShapingKernel = void(const ZShapingParameters* parameters, float* out, const float* in, int32_t count);
// (antialiased, withKnee, fold, curveType): any nonzero byte sets a switch;
// a curve type above 8 gives null.
using ZFilterKernelTableKernel = ShapingKernelEntry*(uint8_t antialiased, uint8_t withKnee, uint8_t fold,
                                                     uint32_t curveType);

extern ZKernel<ZFilterKernelTableKernel> ZFilterKernelTable;

// The place of each form among a group's five entries.
enum ZShapingForm : uint8_t {
    kShapingAntialiased,
    kShapingClip,
    kShapingFold,
    kShapingKneeClip,
    kShapingKneeFold,
};

// The five entries and eight kernels of a group, declared in a body's namespace.
#define TZ_SHAPING_GROUP_BODIES(G)                                                                           \
    ShapingKernelEntry Shaping##G##Antialiased, Shaping##G##Clip, Shaping##G##Fold, Shaping##G##KneeClip,    \
        Shaping##G##KneeFold;                                                                                \
    ZShapingKernel Shaping##G##ClipWithSquare, Shaping##G##ClipNoSquare, Shaping##G##FoldWithSquare,         \
        Shaping##G##FoldNoSquare, Shaping##G##KneeClipWithSquare, Shaping##G##KneeClipNoSquare,              \
        Shaping##G##KneeFoldWithSquare, Shaping##G##KneeFoldNoSquare;
#define TZ_SHAPING_BODIES                                                                                    \
    ZFilterKernelTableKernel ZFilterKernelTable;                                                             \
    TZ_SHAPING_GROUP_BODIES(T0)                                                                              \
    TZ_SHAPING_GROUP_BODIES(T1)                                                                              \
    TZ_SHAPING_GROUP_BODIES(T2)                                                                              \
    TZ_SHAPING_GROUP_BODIES(T3)                                                                              \
    TZ_SHAPING_GROUP_BODIES(T4)                                                                              \
    TZ_SHAPING_GROUP_BODIES(T5)                                                                              \
    TZ_SHAPING_GROUP_BODIES(T6)

namespace kernels::generic {
TZ_SHAPING_BODIES
}
namespace kernels::avx2 {
TZ_SHAPING_BODIES
}
namespace kernels::avx512 {
TZ_SHAPING_BODIES
}
#undef TZ_SHAPING_BODIES
