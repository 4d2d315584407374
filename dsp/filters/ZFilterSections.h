#pragma once
// Recursive filter sections run over blocks: second-order sections in direct
// form I (plain, with a narrow output limit, or saturating the fed-back
// output), the state-variable section, the one-pole section and the
// fourth-order section two second-order ones combine into, with the step
// tables that let the wide bodies compute four outputs at once.
//
// Everything is computed in double, also for float blocks. Counts are signed;
// 0 or less processes nothing and leaves the state as it was. The caller owns
// the states, one per channel; zeros are the rest state.
//
// Direct-form outputs are limited to +-100000 (+-10 for the Narrow kernels)
// in every body. The generic bodies run two samples per step from a two-step
// recursion (both outputs limited, the state taking the limited ones), the
// wide ones four-sample blocks through the section's step table, so they
// agree within rounding until a limit is reached. The work-buffer kernels
// (the Blocks ones) need, in their wide bodies, a 32-byte aligned output and
// a count that is a multiple of 4; they write nothing outside the arrays.
//
// The fourth-order kernels run FourthOrderStep (no limit) in the generic
// bodies; the wide ones run whole groups of four through the table, limited
// to +-100000, and the rest through FourthOrderStep.
//
// Step tables: columns of four doubles, entry k the output y[n+k] of a block
// of four when the column's quantity is 1 and every other 0. Second order:
// Y2, Y1, u0..u3 (uk the feed-forward sum of sample n+k). Fourth order:
// X1..X4, x0..x3, Y1..Y4. Tables are rebuilt when missing or Changed; the
// fourth-order one under the section's Lock.

#include <cstdint>

#include "dsp/ZKernel.h"
#include "dsp/filters/ZFilterSection.h"

// The fourth-order state: the last four inputs and outputs, most recent first.
struct ZFourthOrderState {
    double X1 = 0, X2 = 0, X3 = 0, X4 = 0;
    double Y1 = 0, Y2 = 0, Y3 = 0, Y4 = 0;
};

// A trapezoidal state-variable section: integrator coefficients A1..A3 and
// the output mix M0..M2 of input, band and low outputs.
struct ZStateVariableCoefficients {
    double A1 = 0, A2 = 0, A3 = 0, M0 = 0, M1 = 0, M2 = 0;
};

// W1..W3: the last sample's band and low outputs and integrator input (written,
// never read); Ic1, Ic2: the integrators.
struct ZStateVariableState {
    double W1 = 0, W2 = 0, W3 = 0, Ic1 = 0, Ic2 = 0;
};

constexpr double kSectionLimit = 100000.0;
constexpr double kSectionNarrowLimit = 10.0;

// One sample through a fourth-order section, no limit; shifts the state.
// Not dispatched: every body calls it for its single samples.
double FourthOrderStep(const ZFourthOrderSection* section, ZFourthOrderState* state, double x);

// The odd soft saturator of the saturating kernels (a tanh-like polynomial
// below 2.65, a line above), every operation rounded: the reference.
double SoftSaturation(double t);

// Rebuilds the fourth-order table when it is missing or Changed, holding the
// section's Lock; for the wide bodies, which keep no lock code of their own.
void RefreshFourthOrderStepTable(ZFourthOrderSection* section);

// The wide bodies of the direct-form kernels rebuild the section's table,
// hence the writable section.
using ZSectionDKernel = void(ZFilterSection* section, ZSectionState* state, const double* in, double* out,
                             int32_t count);
using ZSectionFKernel = void(ZFilterSection* section, ZSectionState* state, const float* in, float* out,
                             int32_t count);
using ZSectionSaturatedDKernel = void(ZFilterSection* section, ZSectionState* state, const double* in,
                                      double* out, int32_t count, double saturation);
using ZSectionSaturatedFKernel = void(ZFilterSection* section, ZSectionState* state, const float* in,
                                      float* out, int32_t count, double saturation);
using ZStateVariableFKernel = void(const ZStateVariableCoefficients* coefficients, ZStateVariableState* state,
                                   const float* in, float* out, int32_t count);
using ZStateVariableSaturatedFKernel = void(const ZStateVariableCoefficients* coefficients,
                                            ZStateVariableState* state, const float* in, float* out,
                                            int32_t count, double saturation);
// Returns the last output, unrounded.
using ZOnePoleFKernel = double(float* out, const float* in, int32_t count, double gain, double feedback,
                               double previous);
using ZFourthOrderBlocksDKernel = void(ZFourthOrderSection* section, ZFourthOrderState* state, double* values,
                                       int32_t count);
using ZFourthOrderFKernel = void(ZFourthOrderSection* section, ZFourthOrderState* state, const float* in,
                                 float* out, int32_t count);
using ZFourthOrderDKernel = void(ZFourthOrderSection* section, ZFourthOrderState* state, const double* in,
                                 double* out, int32_t count);
using ZCombineSectionsKernel = void(ZFourthOrderSection* out, const ZFilterSection* first,
                                    const ZFilterSection* second);
using ZPrepareSectionTableKernel = void(ZFilterSection* section);
using ZPrepareFourthOrderTableKernel = void(ZFourthOrderSection* section);

// X(name, kernel type, wide bodies): AVX2 (serving the AVX-512 level too) or
// AVX2_AVX512.
#define TZ_FILTER_SECTION_KERNELS(X)                                                                         \
    X(ProcessSectionD, ZSectionDKernel, AVX2)                                                                \
    X(ProcessSectionBlocksD, ZSectionDKernel, AVX2)                                                          \
    X(ProcessSectionF, ZSectionFKernel, AVX2_AVX512)                                                         \
    X(ProcessSectionNarrowD, ZSectionDKernel, AVX2)                                                          \
    X(ProcessSectionNarrowBlocksD, ZSectionDKernel, AVX2)                                                    \
    X(ProcessSectionNarrowF, ZSectionFKernel, AVX2_AVX512)                                                   \
    X(ProcessSectionSaturatedD, ZSectionSaturatedDKernel, AVX2_AVX512)                                       \
    X(ProcessSectionSaturatedF, ZSectionSaturatedFKernel, AVX2_AVX512)                                       \
    X(ProcessStateVariableF, ZStateVariableFKernel, AVX2_AVX512)                                             \
    X(ProcessStateVariableSaturatedF, ZStateVariableSaturatedFKernel, AVX2_AVX512)                           \
    X(ProcessOnePoleF, ZOnePoleFKernel, AVX2)                                                                \
    X(ProcessOnePoleBlocksF, ZOnePoleFKernel, AVX2_AVX512)                                                   \
    X(ProcessFourthOrderBlocksD, ZFourthOrderBlocksDKernel, AVX2_AVX512)                                     \
    X(ProcessFourthOrderF, ZFourthOrderFKernel, AVX2_AVX512)                                                 \
    X(ProcessFourthOrderD, ZFourthOrderDKernel, AVX2_AVX512)                                                 \
    X(CombineSecondOrderSections, ZCombineSectionsKernel, AVX2_AVX512)                                       \
    X(PrepareSectionStepTable, ZPrepareSectionTableKernel, AVX2)                                             \
    X(PrepareFourthOrderStepTable, ZPrepareFourthOrderTableKernel, AVX2_AVX512)

// Second pointers with resolvers of their own, bound to the very bodies of
// the kernel named second.
#define TZ_FILTER_SECTION_TWINS(X)                                                                           \
    X(ProcessSectionSaturatedD2, ProcessSectionSaturatedD)                                                   \
    X(ProcessSectionSaturatedF2, ProcessSectionSaturatedF)                                                   \
    X(ProcessStateVariableF2, ProcessStateVariableF)                                                         \
    X(ProcessStateVariableSaturatedF2, ProcessStateVariableSaturatedF)

#define TZ_FILTER_SECTION_EXTERN(name, Kernel, wide) extern ZKernel<Kernel> name;
#define TZ_FILTER_SECTION_TWIN_EXTERN(name, of) extern ZKernel<decltype(kernels::generic::of)> name;
#define TZ_FILTER_SECTION_BODY(name, Kernel, wide) Kernel name;

namespace kernels::generic {
TZ_FILTER_SECTION_KERNELS(TZ_FILTER_SECTION_BODY)
}
namespace kernels::avx2 {
TZ_FILTER_SECTION_KERNELS(TZ_FILTER_SECTION_BODY)
}
namespace kernels::avx512 {
TZ_FILTER_SECTION_KERNELS(TZ_FILTER_SECTION_BODY)
}

TZ_FILTER_SECTION_KERNELS(TZ_FILTER_SECTION_EXTERN)
TZ_FILTER_SECTION_TWINS(TZ_FILTER_SECTION_TWIN_EXTERN)

#undef TZ_FILTER_SECTION_EXTERN
#undef TZ_FILTER_SECTION_TWIN_EXTERN
