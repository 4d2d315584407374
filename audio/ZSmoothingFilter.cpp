#include "audio/ZSmoothingFilter.h"

#include <cmath>

#include "dsp/ZScaling.h"
#include "platform/perf/VectorOps.h"

ZSmoothingFilter::ZSmoothingFilter(double w) {
    Setup(w, 0);
}

void ZSmoothingFilter::Setup(double w, double b) {
    if (std::fabs(w - width) < 1e-10 && std::fabs(b - boxBlend) < 1e-10) return;
    width = w;
    boxBlend = b;
    // Decided in double: a width that is not a number or not positive keeps
    // the kernel, and no width sizes the kernel beyond the ceiling.
    const double half = std::ceil(w);
    if (!(half > 0)) return;
    const int32_t n = half < kMaxHalfLength ? (int32_t)half : kMaxHalfLength;
    halfLength = n;
    kernel.SetCount(2 * n + 1);
    prepared = 0;
    float* k = kernel.Data();
    k[n] = 1;
    for (int32_t i = 1; i <= n; ++i) {
        const double a = i * 2 / w;
        k[n - i] = (float)-(a * a);
    }
    platform::VectorExpF(k, k, n);
    if (std::fabs(b) >= 1e-10) MulAddScalarF(k, k, n, (float)(1 - b), (float)b);
    const double s = platform::VectorSumF(k, n);
    for (int32_t i = 1; i <= n; ++i)
        k[n + i] = k[n - i];
    kernelSum = 2 * s + 1;
    platform::VectorMulScalarInPlaceF((float)(1 / kernelSum), k, 2 * n + 1);
}

namespace {

// The packed spectra of base/ZFFT.h multiplied bin by bin into a.
void MultiplySpectra(float* a, const float* b, int32_t n) {
    a[0] *= b[0];
    a[1] *= b[1];
    for (int32_t k = 2; k < n; k += 2) {
        const float re = a[k] * b[k] - a[k + 1] * b[k + 1];
        const float im = a[k] * b[k + 1] + a[k + 1] * b[k];
        a[k] = re;
        a[k + 1] = im;
    }
}

} // namespace

void ZSmoothingFilter::Apply(float* output, const float* input, int32_t count, bool allowFFT) {
    const int32_t d = halfLength;
    if (count <= 0) return;
    if (d <= 1) {
        if (output != input) platform::VectorCopyF(input, output, count);
        return;
    }
    if (!prepared) {
        fir.SetKernel(kernel.Data(), d);
        prepared = 1;
    }
    const bool byTransform = allowFFT && d >= 31;
    const int32_t length = fir.PrepareBlock(count, byTransform);
    // The period extended by d samples on each side.
    float* extended = fir.work.data();
    const int32_t span = count + 2 * d;
    for (int32_t i = 0; i < span; ++i)
        extended[i] = input[(int32_t)(((int64_t)i - d) % count + count) % count];
    if (!byTransform) {
        const float* k = fir.taps.data();
        for (int32_t n = 0; n < count; ++n) {
            float sum = 0;
            for (int32_t j = 0; j <= 2 * d; ++j)
                sum += k[j] * extended[n + j];
            output[n] = sum;
        }
        return;
    }
    // The symmetric kernel makes the correlation a convolution: output[n]
    // is the padded convolution at n + 2d.
    platform::VectorZeroF(extended + span, length - span);
    fir.fft.Forward(extended, extended);
    MultiplySpectra(extended, fir.kernelTransform.data(), length);
    fir.fft.Inverse(extended, extended);
    const float scale = 1.0f / (float)length;
    for (int32_t n = 0; n < count; ++n)
        output[n] = extended[n + 2 * d] * scale;
}
