/*
 * Supplies the scalar arithmetic for moving averages and norms and registers both kernels for
 * float and double. WindowArith comes before the included loops so that they can use it, and the
 * running sums stay in double for either element type.
 */
#include "dsp/ZMovingWindows.h"

#include <cmath>

#include "platform/perf/VectorOps.h"

namespace kernels::generic {

namespace {

// Squares formed in double (exact for floats), each rounded before the sum.
struct WindowArith {
    template <class T> static double AddSquare(double sum, T x) {
        const double square = (double)x * (double)x;
        return sum + square;
    }
    template <class T> static double SubSquare(double sum, T x) {
        const double square = (double)x * (double)x;
        return sum - square;
    }
    // The change in a running sum when a enters and b leaves: 3 and 2 give 9 - 4 = 5.
    template <class T> static double SquareDifference(T a, T b) {
        const double in = (double)a * (double)a;
        const double out = (double)b * (double)b;
        return in - out;
    }
    template <class T> static T Sqrt(T x) { return std::sqrt(x); }
};

#include "dsp/ZMovingWindowLoops.inc"

} // namespace

#include "dsp/ZMovingWindowBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(MovingAverageF);
TZ_KERNEL_GENERIC_AVX2(MovingAverageD);
TZ_KERNEL_GENERIC_AVX2(MovingNormF);
TZ_KERNEL_GENERIC_AVX2(MovingNormD);
