// The AVX2 approximations of the shaping kernels over whole arrays, for the
// tests: counts must be multiples of 8.
#include "dsp/filters/ZShapingLanesAvx2.h"
#include "tests/dsp/filters/ShapingApproxProbe.h"

namespace shaping_probe {

namespace {

using kernels::avx2::shaping::L8;

template <__m256 (*Function)(__m256)> void Over(const float* in, float* out, int32_t count) {
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, Function(_mm256_loadu_ps(in + i)));
}

} // namespace

void TanhF(const float* in, float* out, int32_t count) {
    Over<kernels::avx2::shaping::TanhApproxF<L8>>(in, out, count);
}
void AtanF(const float* in, float* out, int32_t count) {
    Over<kernels::avx2::shaping::AtanApproxF<L8>>(in, out, count);
}

} // namespace shaping_probe
