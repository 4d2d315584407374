#pragma once
// ZSmoothingFilter: a normalised Gaussian smoothing kernel of 2n + 1 taps,
// optionally blended towards a box. The signal generator builds one and
// re-sets its width before it smooths a wave; the application of the kernel
// lives with the generator.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZFFT.h"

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
};
