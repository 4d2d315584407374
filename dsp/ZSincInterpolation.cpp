#include "dsp/ZSincInterpolation.h"

namespace kernels::generic {

namespace {

constexpr int32_t kHalfWidth = 18;

double Lerp(const double* row, int32_t j, double u) {
    return row[j] + (row[j + kSincRowStride] - row[j]) * u;
}

float Dot(const float* w, const double* b, const double* a) {
    double before0 = w[18] * b[0], after0 = 0, before1 = 0, after1 = 0;
    for (int32_t k = 0; k < kHalfWidth; k += 2) {
        before0 += w[17 - k] * b[k + 1];
        after0 += w[19 + k] * a[k];
        before1 += w[16 - k] * b[k + 2];
        after1 += w[20 + k] * a[k + 1];
    }
    return (float)((before0 + before1) + (after0 + after1));
}

} // namespace

int32_t SincInterpolateRunF(const ZSincRun* run, double* position, double end, int32_t index, int32_t limit) {
    double pos = *position;
    for (; pos < end && index < limit; pos += run->ratio, ++index) {
        const int32_t whole = (int32_t)pos;
        const double x = (pos - whole) * 128;
        const int32_t ix = (int32_t)x;
        const double fx = x - ix;
        const double y = 128 - x;
        const int32_t iy = (int32_t)y;
        const double fy = y - iy;
        const double* before = run->rows + (int64_t)ix * kSincRowStride;
        const double* after = run->rows + (int64_t)iy * kSincRowStride;
        double b[kHalfWidth + 1], a[kHalfWidth];
        b[0] = Lerp(before, 0, fx);
        for (int32_t d = 0; d < kHalfWidth; ++d) {
            b[d + 1] = Lerp(before, d + 1, fx);
            a[d] = Lerp(after, d, fy);
        }
        for (int32_t c = 0; c < run->channels; ++c)
            run->outputs[c][index] = Dot(run->windows[c] + (whole - run->first), b, a);
    }
    *position = pos;
    return index;
}

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(SincInterpolateRunF);
