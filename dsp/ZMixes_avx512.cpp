/*
 * Provides the AVX-512 bodies of three mixing kernels as thin wrappers that instantiate the shared
 * wide templates with this processor's vector types.
 */
#include "dsp/ZKernelAvx512.h"
#include "dsp/ZMixes.h"

// The AVX2 bodies' computation; the crossfades select with mask registers.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZMixesWide.inc"
} // namespace

void AddMixTwoRampF(float* dst, const float* src1, const float* src2, int32_t count, double gain1,
                    double step1, double gain2, double step2) {
    // The true argument selects accumulation into dst, so dst must hold valid values on entry.
    MixRamp<float, true>(dst, src1, src2, count, gain1, step1, gain2, step2);
}
void CrossfadeOvershootIfNegativeF(float* dst, const float* a, const float* b, int32_t count,
                                   const float* weights) {
    // Here true selects the variant that looks at the sign of a once the weight passes 1.
    CrossfadeOvershoot<float, true>(dst, a, b, count, weights);
}
void CrossfadeOvershootIfNegativeD(double* dst, const double* a, const double* b, int32_t count,
                                   const double* weights) {
    CrossfadeOvershoot<double, true>(dst, a, b, count, weights);
}

} // namespace kernels::TZ_AVX512_NAMESPACE
