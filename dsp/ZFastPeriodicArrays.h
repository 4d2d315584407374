#pragma once
// Twelve cheap periodic waveforms (period 1, phases in cycles) evaluated over
// arrays, with no trigonometric call: a floor, a fold and a polynomial of
// degree 10 at most, or an exact piecewise-linear formula.
//
//   FastPeriodicArrayFk(phase, out, count)  float phases, float work
//   FastPeriodicArrayDk(phase, out, count)  double phases, double work,
//                                           each value rounded to float
//
// With a = x - floor(x) in the working precision:
//    0 sine                          P0(a)
//    1 (sin 2px + sin 4px) / 1.76    mirrored fold with P1
//    2 three sine harmonics / 2.50   mirrored fold with P2
//    3 sin|sin|                      shifted fold with P3
//    4 tanh(2 sin) / tanh 2          shifted fold with P4
//    5 tanh(3 sin) / tanh 3          shifted fold with P5
//    6 triangle in phase with sine   b = frac(x + 0.25), 1 - |4b - 2|
//    7 signed square root of sine    shifted fold with P7
//    8 bent saw                      |(floor(x) - x) 1.5 + 1| 2 - 1
//    9 half sine                     n = trunc32(2x): -1 for odd n, else P0(a)
//   10 square                        n = trunc64(2x): +1 for even n, -1 for odd
//   11 rising saw                    2a - 1
// Mirrored fold: P(a) below one half, else -P(1 - a); shifted fold: P(a)
// below one half, else -P(a - 0.5). Negation flips the sign bit, so a zero
// of the second half is -0. The truncations are the processor's conversions
// toward zero, which give the lowest integer (even) for NaN and out-of-range
// values, so waveforms 9 and 10 are not periodic across phase 0 and huge
// phases land on the even side.
//
// The F kernels read phase[i] before writing out[i] (phase may be out); count
// <= 0 writes nothing. The wide bodies evaluate the polynomials by fused
// multiply-adds and may differ from the generic one in the last bit.
// Waveform 11 has no AVX-512 body: its AVX2 body serves there too.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZFastPeriodicFKernel = void(const float* phase, float* out, int32_t count);
using ZFastPeriodicDKernel = void(const double* phase, float* out, int32_t count);

// The polynomials' coefficients, lowest power first; the F kernels use them
// rounded to float. P6 does not exist (waveform 6 is exact). Namespace-scope
// constants: each unit has its own copy, none shared through the linker.
namespace ZFastPeriodicPolys {
constexpr double P0[10] = {1.94836393348e-05, 6.281013433355838, 0.0715436041355133, -42.33681356906891,
                           7.34691047668457,  49.57352828979492, 86.69763946533203,  -223.643087387085,
                           149.1551132202148, -33.14589858055115};
constexpr double P1[8] = {-0.000386587562616, 10.77744632704707, -2.951118705561385, -157.9690218567848,
                          -496.5385845303535, 4094.337607860565, -7313.053806841373, 4153.345938801765};
constexpr double P2[9] = {-0.00217813531026,  15.54238540434744, -23.72043751180172,
                          -78.52240949869156, -5843.01166844368, 46294.69298839569,
                          -135110.7682609558, 176101.9672737122, -86588.6831111908};
constexpr double P3[9] = {5.60864109502e-05,  -0.01227416342590004, 40.13345730677247,
                          -14.86465382575989, -342.5326375961304,   -1216.809664726257,
                          7726.418827056885,  -11854.65312957764,   5927.329271316528};
constexpr double P4[9] = {-0.00172824366928,  13.27321751741692,  -1.764189966022968,
                          -1109.267942547798, 9964.538717269897,  -42558.28446578979,
                          99390.99978637695,  -121746.5825653076, 60873.33271026611};
constexpr double P5[11] = {-0.00251787592424, 19.24928307533264,  4.501797437667847, -3836.169494628906,
                           53642.45861816406, -381356.8491210938, 1640148.65625,     -4429079.109375,
                           7348953.25,        -6847862.3125,      2740490.4140625};
constexpr double P7[11] = {0.0772532201663,   20.12915208935738, -423.4564397335052, 6762.522514343262,
                           -68240.4937133789, 437396.2431640625, -1809959.19140625,  4812304.78125,
                           -7931131.921875,   7368836.265625,    -2949029.10546875};
} // namespace ZFastPeriodicPolys

#define TZ_FAST_PERIODIC_LIST(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11)
#define TZ_FAST_PERIODIC_WIDE_LIST(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10)

#define TZ_FAST_PERIODIC_EXTERN(k)                                                                           \
    extern ZKernel<ZFastPeriodicFKernel> FastPeriodicArrayF##k;                                              \
    extern ZKernel<ZFastPeriodicDKernel> FastPeriodicArrayD##k;
TZ_FAST_PERIODIC_LIST(TZ_FAST_PERIODIC_EXTERN)
#undef TZ_FAST_PERIODIC_EXTERN

// The same waveforms one phase at a time (the generic bodies' arithmetic):
// FastPeriodicDk with double coefficients, FastPeriodicFk with float ones.
#define TZ_FAST_PERIODIC_SCALAR(k)                                                                           \
    double FastPeriodicD##k(double phase);                                                                   \
    float FastPeriodicF##k(float phase);
TZ_FAST_PERIODIC_LIST(TZ_FAST_PERIODIC_SCALAR)
#undef TZ_FAST_PERIODIC_SCALAR

#define TZ_FAST_PERIODIC_DECLARE(k)                                                                          \
    ZFastPeriodicFKernel FastPeriodicArrayF##k;                                                              \
    ZFastPeriodicDKernel FastPeriodicArrayD##k;
namespace kernels::generic {
TZ_FAST_PERIODIC_LIST(TZ_FAST_PERIODIC_DECLARE)
} // namespace kernels::generic
namespace kernels::avx2 {
TZ_FAST_PERIODIC_LIST(TZ_FAST_PERIODIC_DECLARE)
} // namespace kernels::avx2
namespace kernels::avx512 {
TZ_FAST_PERIODIC_WIDE_LIST(TZ_FAST_PERIODIC_DECLARE)
} // namespace kernels::avx512
