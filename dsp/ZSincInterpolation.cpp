/*
 * Computes one resampled output per channel from 37 source samples. The weights for a position are
 * first blended from neighbouring phase rows, then the same weights are applied to every channel's
 * window.
 */
#include "dsp/ZSincInterpolation.h"

namespace kernels::generic {

namespace {

constexpr int32_t kHalfWidth = 18;

double Lerp(const double* row, int32_t j, double u) {
    return row[j] + (row[j + kSincRowStride] - row[j]) * u;
}

// The chains and their final pairing fix the rounding, so reordering the additions can change the
// last bits. The last pass, k = 16, reaches w[1], w[35], w[0] and w[36], which completes the
// window.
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

// Inside the run's loop, as one body with it: a call a position would cost
// more than the position's arithmetic.
struct SincPoint {
    [[gnu::always_inline]] void Write(const ZSincRun* run, int32_t index, int32_t whole, const double* before,
                                      double fx, const double* after, double fy) {
        double b[kHalfWidth + 1], a[kHalfWidth];
        b[0] = Lerp(before, 0, fx);
        for (int32_t d = 0; d < kHalfWidth; ++d) {
            b[d + 1] = Lerp(before, d + 1, fx);
            a[d] = Lerp(after, d, fy);
        }
        // With first = 100 and whole = 103 the window starts 3 floats in, so its centre w[18] is
        // source sample 103.
        for (int32_t c = 0; c < run->channels; ++c)
            run->outputs[c][index] = Dot(run->windows[c] + (whole - run->first), b, a);
    }
};

} // namespace

#include "dsp/ZSincInterpolationBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(SincInterpolateRunF);
