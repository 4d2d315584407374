// The custom sample of a generator, and the pitch analysis of its analysis
// sample: periods cut at the detected pitch, averaged into one cycle and
// measured as harmonics.

#include "audio/generator/ZSignalAnalysis.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/ZPitchDetector.h"
#include "audio/generator/ZSignalGenerator.h"
#include "audio/generator/ZSignalWork.h"
#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZQuantity.h"
#include "dsp/ZScaling.h"

namespace zgen_analysis {

constexpr int32_t N = kSignalLength;

float Peak(const float* v, int32_t n) {
    float peak = 0;
    for (int32_t i = 0; i < n; ++i)
        peak = std::fmax(peak, std::fabs(v[i]));
    return peak;
}

void Scale(float* v, int32_t n, float gain) {
    for (int32_t i = 0; i < n; ++i)
        v[i] *= gain;
}

void PostChanged(ZSignalGenerator& g) {
    ZSignalGeneratorEventArgs args;
    args.sender = &g;
    g.ChangedEvent().PostOnce(&ZPendingEventQueue::Global(), args);
}

// A fraction of a length as a start index, 0 for what is not a number.
int64_t StartOf(int64_t count, double position) {
    // The limit keeps 16384 samples after the start: 48000 samples at position 0.2 start at 9600,
    // but at 0.9 they start at 31616 instead of 43200. A sample shorter than 16384 makes the limit
    // negative and starts at 0.
    double start = std::fmin((double)count * position, (double)(count - 16384));
    if (!(start >= 0)) return 0;
    return (int64_t)start;
}

// An early return changes only the message; the previous analysis sample and harmonics stay in
// place.
bool Analyze(ZSignalGenerator& generator) {
    ZHarmonicsSampleSettings& hs = generator.harmonicsSample;
    const ZAudioSamples& sample = hs.sample;
    const int64_t count = sample.Length;
    const double rate = sample.SampleRate;
    if (count < N || sample.StoredChannels() < 1) {
        hs.analysisText = ZString("Sample was not loaded or is too short.");
        return false;
    }
    const int64_t start = StartOf(count, hs.samplePosition);
    const float* s = sample.Channel(0) + start;
    const int64_t length = count - start;

    double f = -1;
    {
        ZPitchDetector detector;
        detector.estimator.MinFrequency = 20;
        detector.SetSampleRate(rate, 4096);
        const double second = std::fmin(std::nearbyint(rate), (double)length);
        // Feeds about one second, but at least N samples. These exist: count is at least N, and a
        // start above 0 leaves at least 16384.
        const int64_t fed = second > N ? (int64_t)second : N;
        detector.Feed(s, (int32_t)fed);
        f = detector.GetFrequency();
    }
    // Written as a negation so that a NaN frequency is refused too.
    if (!(f > 10)) {
        hs.analysisText = ZString("Unable to detect the sample pitch.");
        return false;
    }

    int64_t g = 1;
    while (g < length && !(s[g - 1] < 0 && s[g] >= 0))
        ++g;
    const float h = g < length ? s[g] : 0.0f;
    const double P = rate / f;
    const int64_t m = (int64_t)std::fmin(P, (double)N);

    ZSignalScratch block(2 * N);
    float* accumulator = block.Data();
    float* period = accumulator + N;
    std::memset(accumulator, 0, sizeof(float) * 2 * N);
    std::vector<float> longPeriod; // a Quick period longer than one cycle
    // The number of periods to sum, its fraction weighing the last one: 2.5 gives the weights 1, 1
    // and 0.5. A rest of 0.1 or less is dropped.
    double t = hs.sampleAveraging;
    int64_t periods = 0, u = 0;
    while (t > 0.1) {
        if (g + m - 1 >= length) {
            u = m - 2;
            break;
        }
        // The search starts two samples below the detected length, so that a slightly shorter
        // period is found too: m = 480 starts at 478. The period ends where the signal climbs
        // through h again.
        u = m - 2;
        bool found = true;
        while (!(u >= 1 && s[g + u - 1] < h && h <= s[g + u])) {
            if (g + u >= length - 1) {
                found = false;
                break;
            }
            ++u;
        }
        if (!found) break;
        switch (hs.detectionMode) {
        case 1:
            ResamplePeriodCubic(s + g, (int32_t)u, period, (double)((float)u + h - 1.0f) / 8191);
            break;
        case 2:
            // The step follows the detected pitch, not the whole number u: with P = 480.5 the last
            // output value reads position 480.5, wrapped into the u samples.
            ResamplePeriodCubic(s + g, (int32_t)u, period, P / 8191);
            break;
        case 0:
            // The search can run past N samples, more than the period buffer holds, so a long
            // period is stretched in a copy of its own.
            if (u > N) {
                longPeriod.assign(s + g, s + g + u);
                StretchPeriodLinear(longPeriod.data(), (int32_t)u);
                std::memcpy(period, longPeriod.data(), sizeof(float) * N);
            } else {
                std::memcpy(period, s + g, sizeof(float) * (size_t)u);
                StretchPeriodLinear(period, (int32_t)u);
            }
            break;
        default:
            break;
        }
        AddScaledF(accumulator, period, N, t >= 1 ? 1.0f : (float)t);
        ++periods;
        t -= 1;
        // The end of this period is the start of the next, so all cuts lie on a climb through the
        // same level h.
        g += u;
    }
    const float peak = Peak(accumulator, N);
    // The sum is not divided by the number of periods, because scaling its peak to 1 makes that
    // unnecessary. A nearly silent sum is left alone, which also avoids a division by 0.
    if (peak > 1e-4f) Scale(accumulator, N, 1 / peak);
    hs.analysisSample.SetFormat(1, rate, N, false);
    std::memcpy(hs.analysisSample.Channel(0), accumulator, sizeof(float) * N);
    generator.AnalyzeTable(accumulator, hs.sampleMagnitude, hs.samplePhase);
    hs.analysisText =
        ZFormatter(ZString("Sample was analyzed successfully.\nDetected pitch {0} Hz ({4}), length of a "
                           "period {1} samples ({2}), analyzed {3}"))
            .Arg(f)
            .Arg(u)
            .Arg(FormatMilliseconds((double)u / rate))
            .Arg(FormatMilliseconds((double)u * (double)periods / rate))
            .Arg(FormatNoteName(f))
            .ToString();
    return true;
}

} // namespace zgen_analysis

namespace za = zgen_analysis;

void ResamplePeriodCubic(const float* v, int32_t n, float* out, double step) {
    for (int32_t i = 0; i < za::N; ++i) {
        double x = i * step;
        if (!std::isfinite(x) || x < 0) x = 0;
        // Reduced before the cast, since a huge double does not fit the integer type.
        if (x >= 2147483647.0) x = std::fmod(x, (double)n);
        const auto c = (int64_t)x;
        const double r = x - (double)c;
        // Adding n before the modulus keeps the index from going negative: at c = 0 with n = 480
        // the left neighbour is 479.
        const double p0 = v[(c + n - 1) % n], p1 = v[c % n], p2 = v[(c + 1) % n], p3 = v[(c + 2) % n];
        out[i] = (float)(p1 + r * (p2 - p0) / 2 + r * r * (2 * p0 - 5 * p1 + 4 * p2 - p3) / 2 +
                         r * r * r * (3 * (p1 - p2) + p3 - p0) / 2);
    }
}

void StretchPeriodLinear(float* v, int32_t n) {
    if (n == za::N || n <= 0) return;
    if (n == 1) {
        for (int32_t i = 1; i < za::N; ++i)
            v[i] = v[0];
        return;
    }
    const double a = (n - 1) / 8191.0;
    auto at = [v](double p) {
        const auto i = (int32_t)p;
        const auto r = (float)(p - i);
        return v[i] + (v[i + 1] - v[i]) * r;
    };
    if (n < za::N) {
        v[za::N - 1] = v[n - 1];
        // Stretching runs from the end down. Value i is read at i * a, which lies below i, so its
        // sources are not overwritten yet; with n = 4096, value 8190 reads about position 4094.5.
        for (int32_t i = za::N - 2; i >= 1; --i)
            v[i] = at(i * a);
    } else {
        // Shrinking runs upwards, as the sources lie above i. The last value is written after the
        // loop, which may still read that element.
        for (int32_t i = 1; i <= za::N - 2; ++i)
            v[i] = at(i * a);
        v[za::N - 1] = v[n - 1];
    }
}

void ZSignalGenerator::SetCustomSample(ZAudioSamples& buffer) {
    if (buffer.Length <= 0 || buffer.StoredChannels() < 1)
        throw ZException(ZString(), ZString("The specified sample is empty."), 0);
    // Works on the caller's buffer itself, which comes back resampled.
    buffer.ResampleToLength(za::N, true, false);
    std::memcpy(sources.customTable, buffer.Channel(0), sizeof sources.customTable);
    const float peak = za::Peak(sources.customTable, za::N);
    // Only a table above full scale is brought down; a quieter one keeps its level.
    if (peak > 1) za::Scale(sources.customTable, za::N, 1 / peak);
    sources.customLoaded = true;
    changed = true;
    harmonicsDirty = false;
    za::PostChanged(*this);
}

void ZSignalGenerator::ClearCustomSample() {
    // Only the flag is dropped; the table keeps its values.
    sources.customLoaded = false;
    changed = true;
    harmonicsDirty = false;
    za::PostChanged(*this);
}

void ZSignalGenerator::AnalyzeSamplePitch() {
    AcquireOptionalLock guard(lockPointer);
    harmonicsSample.sampleAvailable = za::Analyze(*this);
}
