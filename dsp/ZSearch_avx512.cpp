#include "dsp/ZKernelAvx512.h"
#include "dsp/ZSearch.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZSearchScan.inc"
} // namespace

bool AnyMagnitudeAtLeastF(const float* values, int32_t count, float x) {
    return SearchFirst(values, count, x, SearchMagnitude<float>) >= 0;
}
bool AnyMagnitudeAtLeastD(const double* values, int32_t count, double x) {
    return SearchFirst(values, count, x, SearchMagnitude<double>) >= 0;
}

} // namespace kernels::TZ_AVX512_NAMESPACE
