/*
 * Draws a spectrogram of the first audio channel into a bitmap, one time line per bitmap column or
 * row. Render divides the lines into ranges, queues a task for each and waits for them all. A task
 * takes a windowed block around each line's sample, transforms it, gathers the magnitudes into
 * logarithmically spaced frequency rows, and turns those into decibels and then gradient colours.
 * The tasks write separate lines of the shared bitmap and read the same samples and analyzer
 * settings, which must stay unchanged until Render returns.
 */
#include "audio/ZSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "audio/ZAudioSamples.h"
#include "base/ZException.h"
#include "dsp/ZClamps.h"
#include "dsp/ZScaling.h"
#include "graphics/ZBitmap.h"

namespace {

// FFT sizes beyond this are taken at it: the rate comes from files.
constexpr int32_t kMaxFftSize = 1 << 18;

// A cubic that passes through y0 at t = 0 and y1 at t = 1; the outer points only shape the slopes,
// (y1 - ym) / 2 at the start.
double CatmullRom(double ym, double y0, double y1, double y2, double t) {
    const double c1 = 0.5 * (y1 - ym), c2 = ym - 2.5 * y0 + 2 * y1 - 0.5 * y2,
                 c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - ym);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

} // namespace

// ---------------------------------------------------------------------------
// Frequency map

void ZFrequencyMap::Build(int32_t fftSize, double rate) {
    if (fftSize == FftSize && rate == SampleRate) return;
    FftSize = fftSize;
    SampleRate = rate;
    LogFrequencyScale.Set(kRows, 20, 20000);
    // Held 1 Hz under half the rate, so positions stay below bin fftSize / 2. With 4096 points at
    // 48000 Hz, 1000 Hz falls at position 85.33.
    const double top = rate / 2 - 1;
    FirstWideRow = kRows;
    for (int32_t i = 0; i < kRows; ++i) {
        Positions[i] = (float)(fftSize * std::min((double)LogFrequencyScale.points[i], top) / rate);
        // Marks the first row that steps over more than one bin. Levels interpolates between bins
        // below it and averages whole bins from it on.
        if (FirstWideRow == kRows && i > 0 && Positions[i] - Positions[i - 1] > 1) FirstWideRow = i;
    }
    NarrowBins = (int32_t)Positions[std::min(FirstWideRow, kRows - 1)] + 2;
    NarrowBins = std::min(NarrowBins, fftSize / 2);
}

void ZFrequencyMap::Levels(const float* magnitudes, float* rows) const {
    // Interpolation works on logarithms and is undone by exp, so rows hold linear magnitudes. The
    // small offset keeps the logarithm of a zero bin finite.
    float logs[kRows + 8];
    const int32_t narrow = std::min(NarrowBins, kRows + 8);
    for (int32_t b = 0; b < narrow; ++b)
        logs[b] = std::log(magnitudes[b] + 1e-15f);
    for (int32_t i = 0; i < FirstWideRow; ++i) {
        const float p = Positions[i];
        const int32_t k = (int32_t)p;
        const double r = p - k;
        double v;
        if (k + 1 >= narrow) {
            v = logs[std::max(narrow - 1, 0)];
        } else if (k >= 1 && k < narrow - 2 &&
                   ((logs[k] > logs[k - 1] && logs[k] > logs[k + 1]) ||
                    (logs[k] < logs[k + 1] && logs[k + 1] > logs[k + 2]))) {
            // Used when bin k or k + 1 is a local peak, so that a maximum lying between two bins
            // can rise above both; other places get a straight line.
            v = CatmullRom(logs[k - 1], logs[k], logs[k + 1], logs[k + 2], r);
        } else {
            v = logs[k] + (logs[k + 1] - logs[k]) * r;
        }
        rows[i] = (float)std::exp(v);
    }
    bool empty = false;
    for (int32_t i = FirstWideRow; i < kRows; ++i) {
        // Build tests for a wide row only from i = 1, so i - 1 is valid here. Positions 100.4 and
        // 103.9 average bins 100 to 102; the next row starts at 103, leaving no gap or overlap.
        const int32_t a = (int32_t)Positions[i - 1], b = (int32_t)Positions[i];
        // Rows above the Nyquist limit all map to one bin: from the first
        // empty range on they stay dark.
        if (empty || a >= b) {
            empty = true;
            rows[i] = 0;
            continue;
        }
        double sum = 0;
        for (int32_t k = a; k < b; ++k)
            sum += magnitudes[k];
        rows[i] = (float)(sum / (b - a));
    }
}

// ---------------------------------------------------------------------------
// Tasks

void ZSpectrumTask::Run(ZTaskQueue*, ZTaskWorker*) {
    RenderLines();
}

void ZSpectrumTask::RenderLines() {
    const double rate = samples->SampleRate;
    const int32_t g = ZSpectrumAnalyzer::FftSizeFor(rate);
    map.Build(g, rate);
    window.Update(g, kWindowHann, false);
    fft.SetSize(g);
    // One buffer for both stages: the first g floats hold the transform block, the rest the
    // frequency rows.
    scratch.SetCount(g + ZFrequencyMap::kRows);
    const bool vertical = analyzer.Vertical != 0;
    const int32_t lines = vertical ? bitmap->GetHeight() : bitmap->GetWidth();
    const int32_t pixels = vertical ? bitmap->GetWidth() : bitmap->GetHeight();
    for (int32_t line = first; line < end; ++line)
        RenderLine(line, lines, pixels, scratch.Data(), scratch.Data() + g);
}

void ZSpectrumTask::RenderLine(int32_t line, int32_t lines, int32_t pixels, float* block, float* rows) {
    const ZSpectrumAnalyzer& a = analyzer;
    const int32_t g = fft.GetSize();
    // One time line sits at the start sample.
    const double span = (double)a.EndSample - a.StartSample;
    // The first line sits at StartSample and the last at EndSample: three lines over samples 0 to
    // 1000 are centred on 0, 500 and 1000.
    const int64_t centre =
        lines > 1 ? (int64_t)std::llround(line * span / (lines - 1)) + a.StartSample : a.StartSample;
    const float* channel = samples->Channel(0);
    // The block reaches half its length to each side of the centre, and places outside the audio
    // count as silence. At centre 0 its first half is zeros.
    const int64_t from = centre - g / 2;
    for (int32_t k = 0; k < g; ++k) {
        const int64_t at = from + k;
        block[k] = at >= 0 && at < samples->Length ? channel[at] : 0.0f;
    }
    const float* w = window.Values();
    for (int32_t k = 0; k < g; ++k)
        block[k] *= w[k];
    fft.Forward(block, block);
    // Magnitudes of the g / 2 bins, in place (bin k reads 2k and 2k + 1).
    block[0] = std::fabs(block[0]);
    // Must run upwards: bin k overwrites entry k after reading 2k and 2k + 1, which lower bins
    // have not touched. Downwards, bin 2 would destroy an input of bin 1.
    for (int32_t k = 1; k < g / 2; ++k)
        block[k] = std::sqrt(block[2 * k] * block[2 * k] + block[2 * k + 1] * block[2 * k + 1]);
    // Dividing by the window's sum takes out its gain, so levels do not depend on the transform
    // size.
    const double norm = 1.0 / window.GetSum();
    if (std::fabs(norm - 1) >= 1e-10)
        for (int32_t k = 0; k < g / 2; ++k)
            block[k] = (float)(block[k] * norm);
    map.Levels(block, rows);

    // Keeps the range at least 1 dB wide, so the scale below cannot divide by zero or turn
    // negative.
    const double top = std::max(a.MinLevel + 1, a.MaxLevel);
    ClampArrayF(rows, rows, ZFrequencyMap::kRows, (float)std::pow(10.0, a.MinLevel / 20),
                (float)std::pow(10.0, top / 20));
    // Natural logarithm to decibels, the factor being about 20 / ln 10: a magnitude of 0.1 becomes
    // -20.
    for (int32_t r = 0; r < ZFrequencyMap::kRows; ++r)
        rows[r] = std::log(rows[r] + 1e-15f) * 8.68588924407959f;
    // Maps MinLevel to 0 and top to 1: with a range of -100 to 0 dB, -50 becomes 0.5.
    AddThenScaleF(rows, rows, ZFrequencyMap::kRows, (float)-a.MinLevel, (float)(1 / (top - a.MinLevel)));

    const bool vertical = a.Vertical != 0;
    for (int32_t j = 0; j < pixels; ++j) {
        double s = ZFrequencyMap::kRows * (a.FrequencyFrom + (a.FrequencyTo - a.FrequencyFrom) * j / pixels);
        // Clamping to the last row, along with the limit on next, keeps both reads inside rows
        // when the frequency range reaches past either end.
        s = std::clamp(s, 0.0, (double)ZFrequencyMap::kRows - 1);
        const int32_t k = (int32_t)s;
        const int32_t next = std::min(k + 1, ZFrequencyMap::kRows - 1);
        const float value = (float)(rows[k] + (rows[next] - rows[k]) * (s - k));
        const ZColor colour = a.GradientColor(value);
        if (vertical)
            bitmap->GetRow(lines - 1 - line)[j] = colour;
        else
            bitmap->GetRow(pixels - 1 - j)[line] = colour;
    }
}

// ---------------------------------------------------------------------------
// Analyzer

int32_t ZSpectrumAnalyzer::FftSizeFor(double rate) {
    const double ideal = std::round(0.08533333333333333 * rate);
    // Compared as a double before the cast, so a huge rate is capped; a rate that is not a number
    // gives 0, which Render rejects.
    const int32_t w = ideal >= kMaxFftSize ? kMaxFftSize : (ideal > 0 ? (int32_t)ideal : 0);
    int32_t c = 1;
    while (c < w)
        c <<= 1;
    if (w < 3) c = w;
    // Picks the nearer power of two, the lower on a tie. 44100 Hz gives w = 3763, closer to 4096
    // than to 2048; 32000 Hz gives 2731, closer to 2048.
    return std::abs(w - c) < std::abs(c / 2 - w) ? c : c / 2;
}

ZColor ZSpectrumAnalyzer::GradientColor(float v) const {
    float x = v * 5;
    // Written as a negation so that a value that is not a number also becomes 0.
    if (!(x > 0)) x = 0;
    if (x > 4) x = 4;
    // The cap at 3 keeps k + 1 a valid entry when x is 4. For v = 0.5, x = 2.5, k = 2 and t = 128,
    // about midway between entries 2 and 3.
    const int32_t k = std::min((int32_t)x, 3);
    const uint8_t t = (uint8_t)std::lround((x - k) * 255);
    // The ends return palette colours directly because the blend shifts by 8, dividing by 256
    // rather than 255: a channel of 255 would come out as 254.
    if (t == 255) return Palette[k + 1];
    if (t == 0) return Palette[k];
    const uint32_t a = Palette[k].value, b = Palette[k + 1].value;
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * (255u - t) + cb * t) >> 8) << shift;
    }
    return ZColor(out);
}

void ZSpectrumAnalyzer::Render(const ZAudioSamples& samples, ZBitmap& bitmap) {
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
        throw ZException(ZString(), ZString("Bitmap is not initialized."), 0);
    // Nothing to analyse, or no rate to place the frequencies by.
    if (samples.Length <= 0 || samples.StoredChannels() < 1 || !(samples.SampleRate > 0) ||
        FftSizeFor(samples.SampleRate) < 2) {
        bitmap.Fill(ZColor(0x00000000));
        return;
    }
    const int32_t lines = Vertical ? bitmap.GetHeight() : bitmap.GetWidth();
    if (Tasks.IsEmpty()) {
        ZTaskQueue::Global(0).StartWorkers(false, -1);
        // The thread count may be reported as 0, hence the minimum of one task. The tasks are kept
        // for later calls.
        const int32_t count = std::max((int32_t)std::thread::hardware_concurrency() - 1, 1);
        for (int32_t i = 0; i < count; ++i)
            Tasks.Add(std::make_unique<ZSpectrumTask>(*this));
    }
    const int32_t d = std::max(std::min(Tasks.Count(), lines), 1);
    for (int32_t k = 0; k < d; ++k) {
        ZSpectrumTask& task = *Tasks[k];
        task.samples = &samples;
        task.bitmap = &bitmap;
        // Neighbouring ranges share their boundary, so each line is drawn once: 10 lines over 3
        // tasks give 0-3, 3-6 and 6-10, ends excluded. The fields are set before Add, since a
        // worker may start the task at once.
        task.first = (int32_t)((int64_t)k * lines / d);
        task.end = (int32_t)((int64_t)(k + 1) * lines / d);
        ZTaskQueue::Global(0).Add(&task, 0, false);
    }
    // The tasks hold plain pointers to the caller's samples and bitmap, so returning earlier could
    // leave them reading freed objects.
    for (int32_t k = 0; k < d; ++k)
        Tasks[k]->Wait();
}
