/*
 * Supplies the limited one-sample section step for the included cascade loops and gives each
 * cascade name its generic, AVX2 and AVX-512 kernel.
 */
#include "dsp/filters/ZBiquadCascades.h"

#include "dsp/filters/ZFilterSections.h"
#include "platform/perf/VectorOps.h"

namespace kernels::generic {

namespace {

// Every product and sum rounded, in this grouping.
double SectionStep(const ZFilterSection& f, ZSectionState& s, double x) {
    double y = ((s.Y1 * f.A1 + s.X1 * f.B1) + (s.X2 * f.B2 + f.B0 * x)) + s.Y2 * f.A2;
    // The limited y goes into Y1, so feedback stays bounded; NaN fails both tests and enters the
    // state.
    y = y > kSectionLimit ? kSectionLimit : (y < -kSectionLimit ? -kSectionLimit : y);
    s.Y2 = s.Y1, s.X2 = s.X1, s.Y1 = y, s.X1 = x;
    return y;
}

} // namespace

#include "dsp/filters/ZBiquadCascadeLoops.inc"

} // namespace kernels::generic

#define TZ_BIQUAD_CASCADE_KERNEL(name, Kernel) TZ_KERNEL_GENERIC_AVX2_AVX512(name);
TZ_BIQUAD_CASCADE_KERNELS(TZ_BIQUAD_CASCADE_KERNEL)
