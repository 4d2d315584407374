#pragma once
// ZSmoothingFilter: a normalised Gaussian smoothing kernel of 2n + 1 taps,
// optionally blended towards a box. The signal generator builds one and
// re-sets its width before it smooths a wave; Apply runs it over one period
// through the periodic FIR of values/ZPeriodicFIR.h.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZFFT.h"
#include "values/ZPeriodicFIR.h"

class ZSmoothingFilter {
public:
    // Half-lengths beyond this are taken as this: a width comes from stored
    // settings, and no wave the kernel serves is longer.
    static constexpr int32_t kMaxHalfLength = 1 << 16;

    explicit ZSmoothingFilter(double width);

    // Rebuilds the kernel for a width and a box blend (0 Gaussian, 1 box);
    // nothing changes when both are within 1e-10 of the stored ones. A width
    // whose half-length ceil(width) is not positive keeps the kernel.
    void Setup(double width, double boxBlend);

    // output[n] = sum of K[j] input[(n + j - d) mod count] over the 2d + 1
    // taps: the input taken as one period. With d <= 1 the input is copied.
    // Directly, or with allowFFT and d >= 31 through the transform of the
    // next power of two at or above count + 2d; both agree up to rounding.
    // output may be input.
    void Apply(float* output, const float* input, int32_t count, bool allowFFT);

    int32_t HalfLength() const { return halfLength; }
    double Width() const { return width; }
    double BoxBlend() const { return boxBlend; }
    const float* Kernel() const { return kernel.Data(); }
    int32_t KernelCount() const { return kernel.Count(); }
    // The sum of the taps before normalisation.
    double KernelSum() const { return kernelSum; }

private:
    int32_t halfLength = 0;
    double width = 0;
    double boxBlend = 0;
    ZAlignedArray<float> kernel;
    ZAlignedArray<float> work;
    int32_t prepared = 0; // cleared by every kernel change
    ZFFT fft;
    ZAlignedArray<float> spectrum;
    double kernelSum = 0;
    ZPeriodicFIR fir; // holds the kernel while prepared is set
};
