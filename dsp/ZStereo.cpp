/*
 * Builds the portable stereo kernels from scalar arithmetic that rounds each product before it is
 * added, and attaches them to the dispatched kernel objects beside the AVX2 and AVX-512 bodies.
 * The arithmetic struct precedes the shared loops, and the matrix loop follows them because it
 * calls their per-frame function.
 */
#include "dsp/ZStereo.h"

#include <xmmintrin.h>

#include <cmath>

#include "platform/perf/VectorOps.h"

namespace kernels::generic {

namespace {

// Every product and sum rounded as written.
struct StereoArith {
    template <class T> static T MulAdd(T a, T b, T c) {
        // Naming the product ends the expression, so a compiler that contracts only within
        // expressions cannot fuse it with the sum.
        const T product = a * b;
        return product + c;
    }
    template <class T> static T Mix2(T c1, T x1, T c2, T x2) {
        const T first = c1 * x1;
        const T second = c2 * x2;
        return first + second;
    }
    // The two products are summed before out joins them. In floats, out = 1e8 with products 3 and
    // 3 gives 1e8 + 8, while adding them one by one would leave 1e8.
    template <class T> static T AddMix2(T out, T c1, T x1, T c2, T x2) { return out + Mix2(c1, x1, c2, x2); }
    // The sum is rounded before the multiplication; g + p * g is equal on paper but can differ in
    // the last bit.
    template <class T> static T OnePlusTimes(T p, T g) { return (T(1) + p) * g; }
    template <class T> static T OneMinusTimes(T p, T g) { return (T(1) - p) * g; }
    template <class T> static T Sqrt(T x) { return std::sqrt(x); }
};

#include "dsp/ZStereoLoops.inc"

// Whether gains apply and whether results are added are template arguments, so both are settled
// before the loop starts.
template <class T, bool kGains, bool kAdd>
void MatrixFrames(T* outLeft, T* outRight, const T* inLeft, const T* inRight, int32_t count,
                  const Matrix<T>& m, const T* gains) {
    for (int32_t i = 0; i < count; ++i)
        PanFrame<T, kGains, kAdd, false>(outLeft, outRight, inLeft, inRight, i, m, gains, T(1));
}

} // namespace

#include "dsp/ZStereoBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanF);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanD);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanRampF);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanRampD);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanLawF);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanLawD);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanLawRampF);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanLawRampD);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanWidthF);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoPanWidthD);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoWidthF);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoWidthD);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoWidthRampF);
TZ_KERNEL_GENERIC_AVX2_AVX512(StereoWidthRampD);
