#pragma once
// ZSpectrumAnalyzer: draws the spectrogram of a sample into a bitmap, one
// line of pixels per moment of the sample and, across it, the level of the
// frequencies from 20 Hz to 20 kHz on a logarithmic scale through a
// five-colour gradient. The lines are split into bands rendered by tasks on
// the framework's global task queue; Render returns when all are done.

#include <cstdint>
#include <memory>

#include "audio/ZSignalWindow.h"
#include "base/ZArray.h"
#include "base/ZColor.h"
#include "base/ZFFT.h"
#include "base/ZTaskQueue.h"
#include "values/ZLogFrequencyGrid.h"

class ZAudioSamples;
class ZBitmap;
class ZSpectrumAnalyzer;

// The 1024 rows of the frequency scale placed on the bins of one FFT size
// and rate, and the levels of those rows from a spectrum.
class ZFrequencyMap {
public:
    static constexpr int32_t kRows = 1024;

    // Rebuilds only when the size or the rate changed.
    void Build(int32_t fftSize, double rate);
    // Row levels from the bin magnitudes (fftSize / 2 values).
    void Levels(const float* magnitudes, float* rows) const;

    ZLogFrequencyGrid LogFrequencyScale;
    int32_t FftSize = 0;
    double SampleRate = 0;
    float Positions[kRows] = {};
    int32_t FirstWideRow = kRows;
    int32_t NarrowBins = 0;
};

class ZSpectrumTask : public ZTask {
public:
    explicit ZSpectrumTask(ZSpectrumAnalyzer& owner) : analyzer(owner) {}
    void Run(ZTaskQueue* queue, ZTaskWorker* worker) override;
    // Renders lines [first, end) of the current render.
    void RenderLines();

    ZSpectrumAnalyzer& analyzer;
    const ZAudioSamples* samples = nullptr;
    ZBitmap* bitmap = nullptr;
    int32_t first = 0, end = 0;
    ZFFT fft;
    ZSignalWindow window;
    ZFrequencyMap map;
    ZAlignedArray<float> scratch;

private:
    void RenderLine(int32_t line, int32_t lines, int32_t pixels, float* block, float* rows);
};

class ZSpectrumAnalyzer {
public:
    ZSpectrumAnalyzer() = default;

    // "Bitmap is not initialized." (0) for a bitmap without pixels; an empty
    // sample (or a rate that is not a positive number) clears the bitmap to
    // transparent black.
    void Render(const ZAudioSamples& samples, ZBitmap& bitmap);
    // A level 0 .. 1 as a colour of the palette's gradient.
    ZColor GradientColor(float value) const;
    // The FFT size for a rate: the power of two nearest to 85.3 ms.
    static int32_t FftSizeFor(double rate);

    uint8_t Vertical = 0;
    int32_t StartSample = 0;
    int32_t EndSample = 2147483647;
    double FrequencyFrom = 0.0;
    double FrequencyTo = 1.0;
    double MinLevel = -140;
    double MaxLevel = 0;
    ZColor Palette[6] = {0x00000000, 0xFF143C78, 0xFFBE6E00, 0xFFFFBE00, 0xFFFFFFFF, 0xFFFFFFFF};
    ZObjectArray<ZSpectrumTask> Tasks;
};
