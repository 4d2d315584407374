/*
 * Samples arriving in chunks of any size are gathered into frame until it is full; a windowed copy
 * then goes to spectrum and is transformed in place there, with a hook called before windowing,
 * before the transform and after it. The raw tail of each frame stays at the front of frame and
 * begins the next one.
 */
#include "audio/ZOverlapAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ZOverlapAnalyzer::Update() {
    fillPosition = std::min(fillPosition, frameLength);
    window.Update(frameLength, kWindowHann, false);
    double kept = std::trunc(overlap * frameLength);
    // The cap of frameLength - 1 makes each frame take at least one new sample; with a fully kept
    // frame Feed would copy nothing and never finish. A length of 1024 keeps 512 at overlap 0.5
    // and 1023 at overlap 1.
    kept = std::min(kept, (double)frameLength - 1);
    kept = std::max(kept, 0.0);
    keptSamples = (int32_t)kept;
    keptFraction = frameLength > 0 ? (double)keptSamples / frameLength : 0;
    advanceFraction = 1 - overlap;
    for (ZAlignedArray<float>* buffer : {&frame, &spectrum}) {
        const int32_t had = buffer->Count();
        if (had >= frameLength) continue;
        buffer->SetCount(frameLength);
        std::fill(buffer->Data() + had, buffer->Data() + frameLength, 0.0f);
    }
}

void ZOverlapAnalyzer::Reset() {
    if (frameLength == 0) return;
    fillPosition = 0;
    std::fill(frame.begin(), frame.end(), 0.0f);
    std::fill(spectrum.begin(), spectrum.end(), 0.0f);
}

void ZOverlapAnalyzer::Feed(const float* samples, int32_t count) {
    // Without a frame no sample could ever be taken in.
    if (frameLength <= 0) return;
    // A length changed without Update would leave the window and the buffers
    // short of the frame.
    if (window.GetLength() != frameLength || frame.Count() < frameLength || spectrum.Count() < frameLength)
        Update();
    fft.SetSize(frameLength);
    while (count > 0) {
        const int32_t take = std::min(frameLength - fillPosition, count);
        std::memcpy(frame.Data() + fillPosition, samples, (size_t)take * sizeof(float));
        fillPosition += take;
        samples += take;
        count -= take;
        if (fillPosition < frameLength) continue;

        OnFrame(frameLength, frame.Data());
        const float* w = window.Values();
        for (int32_t i = 0; i < frameLength; ++i)
            spectrum[i] = frame[i] * w[i];
        OnWindowedFrame(frameLength, spectrum.Data());
        fft.Forward(spectrum.Data(), spectrum.Data());
        OnSpectrum(frameLength, spectrum.Data());
        // Source and target overlap once more than half the frame is kept, hence memmove.
        std::memmove(frame.Data(), frame.Data() + frameLength - keptSamples,
                     (size_t)keptSamples * sizeof(float));
        fillPosition = keptSamples;
    }
}
