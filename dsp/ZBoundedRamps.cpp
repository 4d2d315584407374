/*
 * Builds the portable bodies of the sixteen ramp kernels from loop text that the AVX2 unit also
 * includes, then defines each kernel object with a generic and an AVX2 body. The unnamed namespace
 * keeps this copy of the loops private.
 */
#include "dsp/ZBoundedRamps.h"

namespace kernels::generic {
namespace {
#include "dsp/ZBoundedRampLoops.inc"
} // namespace

#include "dsp/ZBoundedRampBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(RampClampHighF);
TZ_KERNEL_GENERIC_AVX2(RampClampHighD);
TZ_KERNEL_GENERIC_AVX2(RampUntilHighF);
TZ_KERNEL_GENERIC_AVX2(RampUntilHighD);
TZ_KERNEL_GENERIC_AVX2(RampClampF);
TZ_KERNEL_GENERIC_AVX2(RampClampD);
TZ_KERNEL_GENERIC_AVX2(RampUntilF);
TZ_KERNEL_GENERIC_AVX2(RampUntilD);
TZ_KERNEL_GENERIC_AVX2(IntRampClampHighF);
TZ_KERNEL_GENERIC_AVX2(IntRampClampHighD);
TZ_KERNEL_GENERIC_AVX2(IntRampUntilHighF);
TZ_KERNEL_GENERIC_AVX2(IntRampUntilHighD);
TZ_KERNEL_GENERIC_AVX2(IntRampClampF);
TZ_KERNEL_GENERIC_AVX2(IntRampClampD);
TZ_KERNEL_GENERIC_AVX2(IntRampUntilF);
TZ_KERNEL_GENERIC_AVX2(IntRampUntilD);
