#pragma once
// Biquad cascades: a chain of second-order sections run over a block, each
// section's output the next one's input, one ZSectionState per section. With
// combinePairs, sections (0, 1), (2, 3), ... run together as fourth-order
// sections whose state lives in the pair's two section states (X1, X2, Y1, Y2
// of the first; X3, X4, Y3, Y4 in X1, X2, Y1, Y2 of the second).
//
// The per-sample kernels take the sections in groups of up to four: each
// sample goes through the whole group before the next one is read; the first
// group reads in and writes out, the later ones filter out in place. A group
// of one runs ProcessSectionF/D; pairs run FourthOrderStep (no limit); a
// single section of a group runs the direct-form step limited to +-100000.
//
// The blocked kernels run the first count rounded down to a multiple of 4
// (when count is 8 or more) in chunks of 256 through two aligned double
// buffers, one pass per section (ProcessSectionBlocksD) or pair
// (ProcessFourthOrderBlocksD, whose wide bodies limit the pair's outputs),
// and hand the rest to their per-sample twin. They pair only when
// combinePairs is set and the first section's CombineAllowed is, and then
// pass the option on to the twin.
//
// Every kernel: a count of 0 or less does nothing; a section count of 0 or
// less copies in to out (unless they are one array); out may be in.

#include <cstdint>

#include "dsp/ZKernel.h"
#include "dsp/filters/ZFilterSection.h"

using ZCascadeFKernel = void(ZFilterSection* sections, ZSectionState* states, int32_t sectionCount,
                             const float* in, float* out, int32_t count, uint8_t combinePairs);
using ZCascadeDKernel = void(ZFilterSection* sections, ZSectionState* states, int32_t sectionCount,
                             const double* in, double* out, int32_t count, uint8_t combinePairs);
using ZCascadeIndirectFKernel = void(ZFilterSection* const* sections, ZSectionState* const* states,
                                     int32_t sectionCount, const float* in, float* out, int32_t count,
                                     uint8_t combinePairs);
using ZCascadeIndirectDKernel = void(ZFilterSection* const* sections, ZSectionState* const* states,
                                     int32_t sectionCount, const double* in, double* out, int32_t count,
                                     uint8_t combinePairs);

#define TZ_BIQUAD_CASCADE_KERNELS(X)                                                                         \
    X(ProcessCascadeF, ZCascadeFKernel)                                                                      \
    X(ProcessCascadeBlocksF, ZCascadeFKernel)                                                                \
    X(ProcessCascadeIndirectF, ZCascadeIndirectFKernel)                                                      \
    X(ProcessCascadeIndirectBlocksF, ZCascadeIndirectFKernel)                                                \
    X(ProcessCascadeD, ZCascadeDKernel)                                                                      \
    X(ProcessCascadeBlocksD, ZCascadeDKernel)                                                                \
    X(ProcessCascadeIndirectD, ZCascadeIndirectDKernel)                                                      \
    X(ProcessCascadeIndirectBlocksD, ZCascadeIndirectDKernel)

#define TZ_BIQUAD_CASCADE_EXTERN(name, Kernel) extern ZKernel<Kernel> name;
#define TZ_BIQUAD_CASCADE_BODY(name, Kernel) Kernel name;

TZ_BIQUAD_CASCADE_KERNELS(TZ_BIQUAD_CASCADE_EXTERN)

namespace kernels::generic {
TZ_BIQUAD_CASCADE_KERNELS(TZ_BIQUAD_CASCADE_BODY)
}
namespace kernels::avx2 {
TZ_BIQUAD_CASCADE_KERNELS(TZ_BIQUAD_CASCADE_BODY)
}
namespace kernels::avx512 {
TZ_BIQUAD_CASCADE_KERNELS(TZ_BIQUAD_CASCADE_BODY)
}

#undef TZ_BIQUAD_CASCADE_EXTERN
