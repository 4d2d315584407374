/*
 * Portable threshold searches, built by including the shared scan inside this namespace, then
 * their registration. An edit to the scan text therefore reaches the wider builds too.
 */
#include "dsp/ZSearch.h"

namespace kernels::generic {
namespace {
#include "dsp/ZSearchScan.inc"
} // namespace

#include "dsp/ZSearchBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(AnyAtLeastF);
TZ_KERNEL_GENERIC_AVX2(AnyAtLeastD);
// These two alone also have bodies declared in the avx512 namespace.
TZ_KERNEL_GENERIC_AVX2_AVX512(AnyMagnitudeAtLeastF);
TZ_KERNEL_GENERIC_AVX2_AVX512(AnyMagnitudeAtLeastD);
TZ_KERNEL_GENERIC_AVX2(FindFirstAtLeastF);
TZ_KERNEL_GENERIC_AVX2(FindFirstAtLeastD);
TZ_KERNEL_GENERIC_AVX2(FindFirstMagnitudeAtLeastF);
TZ_KERNEL_GENERIC_AVX2(FindFirstMagnitudeAtLeastD);
TZ_KERNEL_GENERIC_AVX2(FindLastAtLeastF);
TZ_KERNEL_GENERIC_AVX2(FindLastAtLeastD);
TZ_KERNEL_GENERIC_AVX2(FindLastMagnitudeAtLeastF);
TZ_KERNEL_GENERIC_AVX2(FindLastMagnitudeAtLeastD);
