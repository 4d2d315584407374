#pragma once
// ZPeriodicFIR: a symmetric FIR kernel of 2h + 1 taps applied to one period
// of a periodic signal, directly or through the FFT of the padded kernel.

#include <cstdint>
#include <vector>

#include "base/ZFFT.h"

class ZPeriodicFIR {
public:
    // The 2h + 1 taps; a prepared transform is dropped.
    void SetKernel(const float* taps, int32_t halfLength);

    // Prepares a block of n samples and gives the working length n + 2h
    // (with byTransform, rounded up to a power of two). With byTransform and
    // a new length the kernel is zero-padded to it and transformed forward
    // (the packed layout of base/ZFFT.h).
    int32_t PrepareBlock(int32_t n, bool byTransform);

    int32_t halfLength = 0;
    std::vector<float> taps;
    std::vector<float> work;
    int32_t transformLength = 0;
    ZFFT fft;
    std::vector<float> kernelTransform;
};
