#pragma once
// Threshold search: does an element reach x, and where is the first or the
// last one that does. Two tests:
//
//   plain      v matches when x > v is false (v >= x, or v or x is NaN)
//   magnitude  v matches when |v| >= x (a NaN element or threshold never does)
//
//   AnyAtLeast / AnyMagnitudeAtLeast             (values, count, x) -> bool
//   FindFirstAtLeast / FindFirstMagnitudeAtLeast (values, count, x) -> lowest index or -1
//   FindLastAtLeast / FindLastMagnitudeAtLeast   (values, count, x) -> highest index or -1
//
// Every body runs the same scan, from element 0 upwards (from count - 1
// downwards for FindLast), and reads nothing past the element that stops it.
// AnyMagnitudeAtLeast has an AVX-512 body; the others run their AVX2 body
// there too.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZAnyFKernel = bool(const float* values, int32_t count, float x);
using ZAnyDKernel = bool(const double* values, int32_t count, double x);
using ZFindFKernel = int32_t(const float* values, int32_t count, float x);
using ZFindDKernel = int32_t(const double* values, int32_t count, double x);

extern ZKernel<ZAnyFKernel> AnyAtLeastF;
extern ZKernel<ZAnyDKernel> AnyAtLeastD;
extern ZKernel<ZAnyFKernel> AnyMagnitudeAtLeastF;
extern ZKernel<ZAnyDKernel> AnyMagnitudeAtLeastD;
extern ZKernel<ZFindFKernel> FindFirstAtLeastF;
extern ZKernel<ZFindDKernel> FindFirstAtLeastD;
extern ZKernel<ZFindFKernel> FindFirstMagnitudeAtLeastF;
extern ZKernel<ZFindDKernel> FindFirstMagnitudeAtLeastD;
extern ZKernel<ZFindFKernel> FindLastAtLeastF;
extern ZKernel<ZFindDKernel> FindLastAtLeastD;
extern ZKernel<ZFindFKernel> FindLastMagnitudeAtLeastF;
extern ZKernel<ZFindDKernel> FindLastMagnitudeAtLeastD;

#define TZ_SEARCH_BODIES                                                                                     \
    ZAnyFKernel AnyAtLeastF, AnyMagnitudeAtLeastF;                                                           \
    ZAnyDKernel AnyAtLeastD, AnyMagnitudeAtLeastD;                                                           \
    ZFindFKernel FindFirstAtLeastF, FindFirstMagnitudeAtLeastF, FindLastAtLeastF, FindLastMagnitudeAtLeastF; \
    ZFindDKernel FindFirstAtLeastD, FindFirstMagnitudeAtLeastD, FindLastAtLeastD, FindLastMagnitudeAtLeastD;

namespace kernels::generic {
TZ_SEARCH_BODIES
}
namespace kernels::avx2 {
TZ_SEARCH_BODIES
}
#undef TZ_SEARCH_BODIES

namespace kernels::avx512 {
ZAnyFKernel AnyMagnitudeAtLeastF;
ZAnyDKernel AnyMagnitudeAtLeastD;
} // namespace kernels::avx512
