/*
 * Portable ramp loop on one double accumulator, and the registration of the ramp kernels.
 */
#include "dsp/ZRamps.h"

namespace kernels::generic {

namespace {

template <class T> double Ramp(T* values, int32_t count, double start, double step) {
    double a = start;
    for (int32_t i = 0; i < count; ++i) {
        // Rounding to T affects just the stored element; a keeps its double precision.
        values[i] = (T)a;
        a = a + step;
    }
    return a;
}

} // namespace

#include "dsp/ZRampsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(RampF);
TZ_KERNEL_GENERIC_AVX2(RampD);
TZ_KERNEL_GENERIC_AVX2(RampCountLastF);
