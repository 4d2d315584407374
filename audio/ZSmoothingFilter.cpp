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
