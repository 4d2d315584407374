#pragma once
// Periodic and saturation shapes, element by element; every kernel takes
// (dst, src, count) and dst may be src. Phases are in cycles.
//
//   FastSine2Pi   S(frac(x)) ~ sin(2 pi x)   degree-9 polynomials in a = x - floor(x)
//   FastCosine2Pi C(frac(x)) ~ cos(2 pi x)
//   Tanh          tanh(x) from the maths library in every body
//   FastTanh      sign(x) T(|x|): an odd polynomial below 2.65, the line
//                 m |x| + n from there on (not bounded by 1: 1.1125 at 10);
//                 the sign bit is set exactly when x < 0 (so -0 gives +0)
//
// The polynomials differ from the true functions by at most about 3.5e-5
// (sine: S(0) = 1.948364e-5, not 0) and 1.2e-4 (cosine, largest at a = 0);
// the fast tanh by about 5.7e-4 below 2.65. The float and double kernels
// have their own coefficients (below). The generic bodies take the floor
// from the maths library and evaluate by Horner's rule; the AVX2 and AVX-512
// bodies round down in the processor and evaluate, with b = a^2, e = b^4,
//   P = b (b (b a c7 + (b c6 + (a c5 + c4))) + (a c3 + c2)) + (a (e c9 + c1) + (e c8 + c0))
//   T = b (b (b t6 + (a t5 + t4)) + (t3 a + t2)) + a t1
// as chains of fused multiply-adds, so results differ in the last bits.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZShapeFKernel = void(float* dst, const float* src, int32_t count);
using ZShapeDKernel = void(double* dst, const double* src, int32_t count);

extern ZKernel<ZShapeFKernel> FastSine2PiF;
extern ZKernel<ZShapeDKernel> FastSine2PiD;
extern ZKernel<ZShapeFKernel> FastCosine2PiF;
extern ZKernel<ZShapeDKernel> FastCosine2PiD;
extern ZKernel<ZShapeFKernel> TanhF;
extern ZKernel<ZShapeDKernel> TanhD;
extern ZKernel<ZShapeFKernel> FastTanhF;
extern ZKernel<ZShapeDKernel> FastTanhD;

namespace kernels::generic {
ZShapeFKernel FastSine2PiF, FastCosine2PiF, TanhF, FastTanhF;
ZShapeDKernel FastSine2PiD, FastCosine2PiD, TanhD, FastTanhD;
} // namespace kernels::generic
namespace kernels::avx2 {
ZShapeFKernel FastSine2PiF, FastCosine2PiF, TanhF, FastTanhF;
ZShapeDKernel FastSine2PiD, FastCosine2PiD, TanhD, FastTanhD;
} // namespace kernels::avx2
namespace kernels::avx512 {
ZShapeFKernel FastSine2PiF, FastCosine2PiF, FastTanhF;
ZShapeDKernel FastSine2PiD, FastCosine2PiD, FastTanhD;
} // namespace kernels::avx512

// The shapes' constants; the float ones are literals of their own, not
// roundings of the double ones. S: sine, K: cosine, by power of a.
template <class T> struct ZShapeConstants;
template <> struct ZShapeConstants<float> {
    static constexpr float S0 = 1.948364e-5f, S1 = 6.2810135f, S2 = 0.071543604f, S3 = -42.336815f,
                           S4 = 7.3469105f, S5 = 49.57353f, S6 = 86.69764f, S7 = -223.64308f, S8 = 149.1551f,
                           S9 = -33.145897f;
    static constexpr float K0 = 0.9998874f, K1 = 0.012155816f, K2 = -20.06505f, K3 = 3.7014513f,
                           K4 = 42.88757f, K5 = 75.852684f, K6 = -241.12128f, K7 = 184.90654f,
                           K8 = -46.135986f, K9 = -0.038055897f;
    static constexpr float T1 = 0.9987567f, T2 = 0.04239076f, T3 = -0.5168815f, T4 = 0.3059115f,
                           T5 = -0.07531478f, T6 = 0.0069912514f, Threshold = 2.65f, M = 0.016643047f,
                           N = 0.94610244f;
};
template <> struct ZShapeConstants<double> {
    static constexpr double S0 = 1.94836393348e-05, S1 = 6.281013433355838, S2 = 0.0715436041355133,
                            S3 = -42.33681356906891, S4 = 7.34691047668457, S5 = 49.57352828979492,
                            S6 = 86.69763946533203, S7 = -223.643087387085, S8 = 149.1551132202148,
                            S9 = -33.14589858055115;
    static constexpr double K0 = 0.999887407917, K1 = 0.01215581595897675, K2 = -20.06504932045937,
                            K3 = 3.701451301574707, K4 = 42.88757038116455, K5 = 75.8526840209961,
                            K6 = -241.121280670166, K7 = 184.9065475463867, K8 = -46.13598823547363,
                            K9 = -0.0380558967590332;
    static constexpr double T1 = 0.9987566805102688, T2 = 0.04239076087833382, T3 = -0.5168815521901706,
                            T4 = 0.3059115174837643, T5 = -0.07531478194505326, T6 = 0.006991251452063807,
                            Threshold = 2.65, M = 0.016643047382363805, N = 0.9461024711289657;
};
