/*
 * Scalar exponential loops: complex exponentials of interleaved pairs, and a gain that follows a
 * power of each bin's ratio. The tilt helpers first fill a block of ratios, then turn them into
 * factors and multiply.
 */
#include "dsp/ZExponentials.h"

#include <cmath>

void MultiplyByClampedPower(const float* k, float* out, const float* in, const float* base, int32_t count) {
    const float exponent = *k;
    // A base of 4 with exponent 0.5 gives exp(0.5 * log 4), about 2.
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
namespace {

void ComplexExpPairs(float* dst, const float* src, int32_t count) {
    // The 64-bit index keeps 2 * k from overflowing for large counts.
    for (int64_t k = 0; k < count; ++k) {
        const float a = src[2 * k], b = src[2 * k + 1];
        const float e = std::exp(a), c = std::cos(b), s = std::sin(b);
        dst[2 * k] = c * e;
        dst[2 * k + 1] = s * e;
    }
}

void TiltRatios(float* ratios, int64_t o, int32_t n, double sampleRate, double c) {
    // Each ratio comes from the absolute index o + i, so splitting into blocks accumulates no
    // error.
    for (int32_t i = 0; i < n; ++i)
        ratios[i] = (float)((double)(o + i) * sampleRate * c);
}

void TiltBlock(float g, float* dst, const float* src, const float* ratios, int32_t n) {
    MultiplyByClampedPower(&g, dst, src, ratios, n);
}

} // namespace

#include "dsp/ZExponentialsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(ComplexExpF);
TZ_KERNEL_GENERIC_AVX2_AVX512(SpectralTiltF);
