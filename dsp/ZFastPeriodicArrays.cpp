/*
 * Computes the periodic waveforms one phase at a time: Waveform reduces a phase to its fraction
 * and evaluates the shape picked at compile time, and Evaluate runs it along an array. Macros
 * stamp both the array bodies and the one-phase functions from that single template, so the two
 * share their arithmetic. The kernel definitions at global scope then tie each array name to its
 * generic and wide bodies.
 */
#include "dsp/ZFastPeriodicArrays.h"

#include <emmintrin.h>

#include <cmath>

namespace kernels::generic {

namespace {

namespace Polys = ZFastPeriodicPolys;

// Horner's rule on the coefficients rounded to the working precision.
template <class T, int N> T Poly(const double (&c)[N], T b) {
    T p = (T)c[N - 1];
    for (int k = N - 2; k >= 0; --k)
        p = p * b + (T)c[k];
    return p;
}

// The second half replays the first backwards with its sign flipped, so P is evaluated only on [0,
// 0.5]: a = 0.6 gives -P(0.4). A NaN fails the comparison and passes through the second branch as
// NaN.
template <class T, int N> T Mirrored(const double (&c)[N], T a) {
    return a < (T)0.5 ? Poly(c, a) : -Poly(c, (T)1 - a);
}

// Here the second half replays the first forwards: a = 0.6 gives -P(0.1), where the mirrored fold
// gives -P(0.4).
template <class T, int N> T Shifted(const double (&c)[N], T a) {
    return a < (T)0.5 ? Poly(c, a) : -Poly(c, a - (T)0.5);
}

// The processor's conversions toward zero: NaN and values out of range give
// the lowest integer instead of the undefined behaviour of a cast.
int32_t Truncate32(float x) {
    return _mm_cvttss_si32(_mm_set_ss(x));
}
int32_t Truncate32(double x) {
    return _mm_cvttsd_si32(_mm_set_sd(x));
}
int64_t Truncate64(float x) {
    return _mm_cvttss_si64(_mm_set_ss(x));
}
int64_t Truncate64(double x) {
    return _mm_cvttsd_si64(_mm_set_sd(x));
}

// For a tiny negative x the subtraction rounds a up to exactly 1; the folds still cope, giving
// -P(0) when mirrored and -P(0.5) when shifted.
template <int K, class T> T Waveform(T x) {
    const T a = x - std::floor(x);
    if constexpr (K == 0) return Poly(Polys::P0, a);
    if constexpr (K == 1) return Mirrored(Polys::P1, a);
    if constexpr (K == 2) return Mirrored(Polys::P2, a);
    if constexpr (K == 3) return Shifted(Polys::P3, a);
    if constexpr (K == 4) return Shifted(Polys::P4, a);
    if constexpr (K == 5) return Shifted(Polys::P5, a);
    if constexpr (K == 6) {
        // The quarter shift puts the peak at x = 0.25, where b = 0.5 and the result is 1; x = 0
        // gives b = 0.25 and 0.
        const T s = x + (T)0.25;
        const T b = s - std::floor(s);
        return (T)1 - std::fabs((T)4 * b - (T)2);
    }
    if constexpr (K == 7) return Shifted(Polys::P7, a);
    // The inner line is 1 - 1.5a: the result falls from 1 at a = 0 to -1 at a = 2/3, then climbs
    // back towards 0.
    if constexpr (K == 8) return std::fabs((std::floor(x) - x) * (T)1.5 + (T)1) * (T)2 - (T)1;
    // Parity comes from x, not a: x = -0.25 truncates -0.5 to 0, which is even, so P0(0.75) is
    // returned.
    if constexpr (K == 9) return (Truncate32((T)2 * x) & 1) ? (T)-1 : Poly(Polys::P0, a);
    if constexpr (K == 10) {
        static constexpr T kSquare[2] = {1, -1};
        // Masking a negative integer still leaves 0 or 1, so the index stays inside the table: x =
        // -0.75 truncates to -1 and picks -1.
        return kSquare[Truncate64((T)2 * x) & 1];
    }
    if constexpr (K == 11) return (T)2 * a - (T)1;
}

template <int K, class T> void Evaluate(const T* phase, float* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        out[i] = (float)Waveform<K>(phase[i]);
}

} // namespace

#define TZ_FAST_PERIODIC_GENERIC(k)                                                                          \
    void FastPeriodicArrayF##k(const float* phase, float* out, int32_t count) {                              \
        Evaluate<k>(phase, out, count);                                                                      \
    }                                                                                                        \
    void FastPeriodicArrayD##k(const double* phase, float* out, int32_t count) {                             \
        Evaluate<k>(phase, out, count);                                                                      \
    }
TZ_FAST_PERIODIC_LIST(TZ_FAST_PERIODIC_GENERIC)
#undef TZ_FAST_PERIODIC_GENERIC

} // namespace kernels::generic

#define TZ_FAST_PERIODIC_DEFINE(k)                                                                           \
    TZ_KERNEL_GENERIC_AVX2_AVX512(FastPeriodicArrayF##k);                                                    \
    TZ_KERNEL_GENERIC_AVX2_AVX512(FastPeriodicArrayD##k);
// Waveform 11 is left out because avx512 declares no body for it; its two kernels use the
// two-level macro instead.
TZ_FAST_PERIODIC_WIDE_LIST(TZ_FAST_PERIODIC_DEFINE)
#undef TZ_FAST_PERIODIC_DEFINE
TZ_KERNEL_GENERIC_AVX2(FastPeriodicArrayF11);

// The double form returns its value unrounded, unlike the D array kernels, which narrow to float.
#define TZ_FAST_PERIODIC_SCALAR(k)                                                                           \
    double FastPeriodicD##k(double phase) {                                                                  \
        return kernels::generic::Waveform<k>(phase);                                                         \
    }                                                                                                        \
    float FastPeriodicF##k(float phase) {                                                                    \
        return kernels::generic::Waveform<k>(phase);                                                         \
    }
TZ_FAST_PERIODIC_LIST(TZ_FAST_PERIODIC_SCALAR)
#undef TZ_FAST_PERIODIC_SCALAR
TZ_KERNEL_GENERIC_AVX2(FastPeriodicArrayD11);
