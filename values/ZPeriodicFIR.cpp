/*
 * Keeps a filter kernel and readies the buffers for running it over a block: SetKernel zeroes
 * transformLength, so the next PrepareBlock by transform rebuilds the cached kernel spectrum.
 */
#include "values/ZPeriodicFIR.h"

#include "platform/perf/VectorOps.h"

void ZPeriodicFIR::SetKernel(const float* kernel, int32_t half) {
    halfLength = half > 0 ? half : 0;
    taps.assign(kernel, kernel + 2 * halfLength + 1);
    transformLength = 0;
}

int32_t ZPeriodicFIR::PrepareBlock(int32_t n, bool byTransform) {
    int32_t length = (n > 0 ? n : 0) + 2 * halfLength;
    if (byTransform && length > 2) {
        int32_t p = 1;
        // With 100 samples and a half length of 10, 120 becomes 128.
        while (p < length)
            p <<= 1;
        length = p;
    }
    // The buffer only grows, so the returned length, not work.size(), measures the current block.
    if ((int32_t)work.size() < length) work.resize((size_t)length);
    if (byTransform && length != transformLength && length > 0) {
        kernelTransform.resize((size_t)length);
        const int32_t tapCount = (int32_t)taps.size() < length ? (int32_t)taps.size() : length;
        platform::VectorCopyF(taps.data(), kernelTransform.data(), tapCount);
        platform::VectorZeroF(kernelTransform.data() + tapCount, length - tapCount);
        fft.SetSize(length);
        fft.Forward(kernelTransform.data(), kernelTransform.data());
        transformLength = length;
    }
    return length;
}
