// The shaping kernels' AVX2 approximations over arrays, for filter_bench
// (built with the AVX2 flags; the counts there are multiples of 8).
#include "dsp/filters/ZShapingLanesAvx2.h"

namespace shaping_bench {

void TanhApprox(const float* in, float* out, int32_t count) {
    using kernels::avx2::shaping::L8;
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, kernels::avx2::shaping::TanhApproxF<L8>(_mm256_loadu_ps(in + i)));
}

void AtanApprox(const float* in, float* out, int32_t count) {
    using kernels::avx2::shaping::L8;
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, kernels::avx2::shaping::AtanApproxF<L8>(_mm256_loadu_ps(in + i)));
}

} // namespace shaping_bench
