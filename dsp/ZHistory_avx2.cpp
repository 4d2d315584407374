#include "dsp/ZHistory.h"
#include "dsp/ZKernelAvx2.h"
#include "platform/perf/VectorOps.h"

// Sums and differences carry a value from each element to the next: the same
// sequential loops as the generic body. The upsampler's groups are vectors.
namespace kernels::avx2 {
namespace {

// v * currentWeight fused onto the rounded previousWeight * p.
double UpsampleOne(double p, double v, double previousWeight, double currentWeight) {
    const __m128d product = _mm_mul_sd(_mm_set_sd(previousWeight), _mm_set_sd(p));
    return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(v), _mm_set_sd(currentWeight), product));
}

template <class T>
void UpsampleGroup(T* dst, double p, double v, const double* previousWeights, const double* currentWeights,
                   int32_t factor) {
    const __m256d vp = _mm256_set1_pd(p), vv = _mm256_set1_pd(v);
    int32_t j = 0;
    for (; j + 4 <= factor; j += 4) {
        const __m256d product = _mm256_mul_pd(_mm256_loadu_pd(previousWeights + j), vp);
        const __m256d out = _mm256_fmadd_pd(vv, _mm256_loadu_pd(currentWeights + j), product);
        if constexpr (sizeof(T) == 4) {
            _mm_storeu_ps(dst + j, _mm256_cvtpd_ps(out));
        } else {
            _mm256_storeu_pd(dst + j, out);
        }
    }
    for (; j < factor; ++j)
        dst[j] = (T)UpsampleOne(p, v, previousWeights[j], currentWeights[j]);
}

void UpsampleCopy(float* dst, const float* src, int32_t count) {
    platform::VectorCopyF(src, dst, count);
}
void UpsampleCopy(double* dst, const double* src, int32_t count) {
    platform::VectorCopyD(src, dst, count);
}

#include "dsp/ZHistoryLoops.inc"

} // namespace

TZ_HISTORY_DEFINE(F, float)
TZ_HISTORY_DEFINE(D, double)
#undef TZ_HISTORY_DEFINE

} // namespace kernels::avx2
