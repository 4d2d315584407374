#pragma once
// Cuts a sample stream into overlapping Hann-windowed frames and transforms
// each; the sample analysers derive from it and read the frames through the
// hooks.

#include <cstdint>

#include "audio/ZSignalWindow.h"
#include "base/ZArray.h"
#include "base/ZFFT.h"

class ZOverlapAnalyzer {
public:
    ZOverlapAnalyzer() = default;
    virtual ~ZOverlapAnalyzer() = default;
    ZOverlapAnalyzer(const ZOverlapAnalyzer&) = delete;
    ZOverlapAnalyzer& operator=(const ZOverlapAnalyzer&) = delete;

    // Call after changing frameLength or overlap.
    void Update();
    // Starts a new frame with zeroed buffers.
    void Reset();
    // Appends samples; every full frame goes through the hooks and the
    // transform, then keeps its last keptSamples for the next frame.
    void Feed(const float* samples, int32_t count);

    int32_t frameLength = 0;
    double overlap = 0;         // 0 to 1
    double keptFraction = 0;    // keptSamples / frameLength
    double advanceFraction = 1; // 1 - overlap
    int32_t keptSamples = 0;
    ZAlignedArray<float> frame;
    ZAlignedArray<float> spectrum;
    int32_t fillPosition = 0;
    ZSignalWindow window;
    ZFFT fft;

protected:
    // The raw frame, before windowing.
    virtual void OnFrame(int32_t length, float* frame) { (void)length, (void)frame; }
    // The windowed frame, before the transform.
    virtual void OnWindowedFrame(int32_t length, float* windowed) { (void)length, (void)windowed; }
    // The packed spectrum (layout in base/ZFFT.h).
    virtual void OnSpectrum(int32_t length, float* spectrum) { (void)length, (void)spectrum; }
};
