#pragma once
// Difference norms: the sum over the elements of a power of d = a - b, or in
// the Floored forms d = max(a, floor) - max(b, floor). No root is taken.
//
//   AbsDistance                (a, b, count)            Σ |d|, float sum in the F form
//   AbsDistanceFloored         (a, b, count, floor)     Σ |d|, float sum in the F form
//   AbsDistanceWide            (a, b, count)            Σ |d| in double
//   AbsDistanceFlooredWide     (a, b, count, floor)     Σ |d| in double
//   SquaredDistance[Floored]   (a, b, count[, floor])   Σ d·d in double
//   CubedDistance[Floored]     (a, b, count[, floor])   Σ |(d·d)·d| in double
//   FourthPowerDistance[Floored] (a, b, count[, floor]) Σ (d·d)·(d·d) in double
//   PowerDistance              (a, b, count, p)         Σ pow(|d|, p) in double
//   PowerDistanceFloored       (a, b, count, p, floor)
//
// d and every power of it are formed in the element type (the power by the
// maths library's powf or pow in every body); only the sum is held in the
// accumulator, in index order from +0. A count of 0 or below returns +0.
//
// The AVX2 body (which also serves AVX-512 processors) differs from the
// generic one in two ways only. It adds the last product of
// SquaredDistanceD/-FlooredD (r + d·d) and FourthPowerDistanceD/-FlooredD
// (r + e·e, e = d·d rounded) with one rounding. And it takes the floor when
// floor > v, else v, where the generic body takes v when v > floor, else the
// floor: a NaN element counts as the floor in the generic body and makes the
// sum NaN in the AVX2 body.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZDistanceFKernel = float(const float* a, const float* b, int32_t count);
using ZDistanceDKernel = double(const double* a, const double* b, int32_t count);
using ZDistanceFlooredFKernel = float(const float* a, const float* b, int32_t count, float floor);
using ZDistanceFlooredDKernel = double(const double* a, const double* b, int32_t count, double floor);
using ZDistanceWideFKernel = double(const float* a, const float* b, int32_t count);
// Also the power kernels, whose scalar is the exponent p.
using ZDistanceWideFlooredFKernel = double(const float* a, const float* b, int32_t count, float floor);
using ZPowerDistanceFlooredFKernel = double(const float* a, const float* b, int32_t count, float p,
                                            float floor);
using ZPowerDistanceFlooredDKernel = double(const double* a, const double* b, int32_t count, double p,
                                            double floor);

extern ZKernel<ZDistanceFKernel> AbsDistanceF;
extern ZKernel<ZDistanceDKernel> AbsDistanceD;
extern ZKernel<ZDistanceFlooredFKernel> AbsDistanceFlooredF;
extern ZKernel<ZDistanceFlooredDKernel> AbsDistanceFlooredD;
extern ZKernel<ZDistanceWideFKernel> AbsDistanceWideF;
extern ZKernel<ZDistanceDKernel> AbsDistanceWideD;
extern ZKernel<ZDistanceWideFlooredFKernel> AbsDistanceFlooredWideF;
extern ZKernel<ZDistanceFlooredDKernel> AbsDistanceFlooredWideD;
extern ZKernel<ZDistanceWideFKernel> SquaredDistanceF;
extern ZKernel<ZDistanceDKernel> SquaredDistanceD;
extern ZKernel<ZDistanceWideFlooredFKernel> SquaredDistanceFlooredF;
extern ZKernel<ZDistanceFlooredDKernel> SquaredDistanceFlooredD;
extern ZKernel<ZDistanceWideFKernel> CubedDistanceF;
extern ZKernel<ZDistanceDKernel> CubedDistanceD;
extern ZKernel<ZDistanceWideFlooredFKernel> CubedDistanceFlooredF;
extern ZKernel<ZDistanceFlooredDKernel> CubedDistanceFlooredD;
extern ZKernel<ZDistanceWideFKernel> FourthPowerDistanceF;
extern ZKernel<ZDistanceDKernel> FourthPowerDistanceD;
extern ZKernel<ZDistanceWideFlooredFKernel> FourthPowerDistanceFlooredF;
extern ZKernel<ZDistanceFlooredDKernel> FourthPowerDistanceFlooredD;
extern ZKernel<ZDistanceWideFlooredFKernel> PowerDistanceF;
extern ZKernel<ZDistanceFlooredDKernel> PowerDistanceD;
extern ZKernel<ZPowerDistanceFlooredFKernel> PowerDistanceFlooredF;
extern ZKernel<ZPowerDistanceFlooredDKernel> PowerDistanceFlooredD;

#define TZ_DISTANCES_BODIES                                                                                  \
    ZDistanceFKernel AbsDistanceF;                                                                           \
    ZDistanceDKernel AbsDistanceD, AbsDistanceWideD, SquaredDistanceD, CubedDistanceD, FourthPowerDistanceD; \
    ZDistanceFlooredFKernel AbsDistanceFlooredF;                                                             \
    ZDistanceFlooredDKernel AbsDistanceFlooredD, AbsDistanceFlooredWideD, SquaredDistanceFlooredD,           \
        CubedDistanceFlooredD, FourthPowerDistanceFlooredD, PowerDistanceD;                                  \
    ZDistanceWideFKernel AbsDistanceWideF, SquaredDistanceF, CubedDistanceF, FourthPowerDistanceF;           \
    ZDistanceWideFlooredFKernel AbsDistanceFlooredWideF, SquaredDistanceFlooredF, CubedDistanceFlooredF,     \
        FourthPowerDistanceFlooredF, PowerDistanceF;                                                         \
    ZPowerDistanceFlooredFKernel PowerDistanceFlooredF;                                                      \
    ZPowerDistanceFlooredDKernel PowerDistanceFlooredD;

namespace kernels::generic {
TZ_DISTANCES_BODIES
}
namespace kernels::avx2 {
TZ_DISTANCES_BODIES
}
#undef TZ_DISTANCES_BODIES
