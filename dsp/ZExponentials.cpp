#include "dsp/ZExponentials.h"

#include <cmath>

void MultiplyByClampedPower(const float* k, float* out, const float* in, const float* base, int32_t count) {
    const float exponent = *k;
    auto factor = [exponent](float b) { return b > 1.0f ? std::exp(exponent * std::log(b)) : 1.0f; };
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const float f0 = factor(base[i]), f1 = factor(base[i + 1]), f2 = factor(base[i + 2]),
                    f3 = factor(base[i + 3]);
        out[i] = in[i] * f0;
        out[i + 1] = in[i + 1] * f1;
        out[i + 2] = in[i + 2] * f2;
        out[i + 3] = in[i + 3] * f3;
    }
    for (; i < count; ++i)
        out[i] = in[i] * factor(base[i]);
}

namespace kernels::generic {

void ComplexExpF(float* dst, const float* src, int32_t count) {
    for (int64_t k = 0; k < count; ++k) {
        const float a = src[2 * k], b = src[2 * k + 1];
        const float e = std::exp(a), c = std::cos(b), s = std::sin(b);
        dst[2 * k] = c * e;
        dst[2 * k + 1] = s * e;
    }
}

void SpectralTiltF(float* dst, const float* src, int32_t count, double dbPerOctave, double sampleRate) {
    if (count <= 0) return;
    const float g = (float)(dbPerOctave * 0.16609640474436813);
    // 40 count in 64 bits: as a 32-bit product it overflows above 53,687,091 bins.
    const double c = 1.0 / (double)(40 * (int64_t)count);
    float ratios[kSpectralTiltBlock];
    for (int64_t o = 0; o < count; o += kSpectralTiltBlock) {
        const auto n = (int32_t)(count - o < kSpectralTiltBlock ? count - o : kSpectralTiltBlock);
        for (int32_t i = 0; i < n; ++i)
            ratios[i] = (float)((double)(o + i) * sampleRate * c);
        MultiplyByClampedPower(&g, dst + o, src + o, ratios, n);
    }
}

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(ComplexExpF);
TZ_KERNEL_GENERIC_AVX2_AVX512(SpectralTiltF);
