/*
 * Finds the pitch of a sample stream from two views of each frame. When Feed completes a frame,
 * OnFrame runs an autocorrelation that proposes a bin; OnSpectrum then turns the phase change
 * since the previous frame into a precise frequency per bin and decides whether to accept a peak.
 * The two steps communicate through the estimator's PeakBin and TimeDomainValid, so their order
 * matters. Configure has to run for the current frame length and rate first, because it sizes the
 * arrays and derives the bin range.
 */
#include "audio/ZPitchDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/ZBlockPool.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

int32_t NextPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// A double held inside [low, high] and made an integer (NaN gives low).
int32_t ClampToInt(double value, int32_t low, int32_t high) {
    if (!(value >= low)) return low;
    if (value >= high) return high;
    return (int32_t)value;
}

// The returned block goes back to the pool at the end of the scope.
struct PoolBlockGuard {
    ZPoolBlock* block;
    ~PoolBlockGuard() { ZBlockPool::Free(block); }
};

} // namespace

// ---------------------------------------------------------------------------
// Estimator

void ZPitchEstimator::Configure(double overlap, double rate, int32_t n) {
    FrameLength = n;
    SampleRate = rate;
    Overlap = overlap;
    PeakBin = -1;
    OverlapSamples = ClampToInt(std::trunc(n * overlap), 0, std::max(n - 1, 0));
    OverlapFraction = n ? (double)OverlapSamples / n : 0;
    OverlapComplement = 1 - overlap;
    // The phase in radians that a tone centred on bin 1 gains from one frame to the next; bin i
    // gains i times as much. Half overlap gives pi.
    PhaseAdvance = kTwoPi - kTwoPi * OverlapFraction;
    BinWidth = rate / n;
    BinsPerHertz = n / rate;
    for (ZAlignedArray<float>* a : {&Magnitudes, &Phases, &Work}) {
        a->SetCount(n / 2);
        std::fill(a->begin(), a->end(), 0.0f);
    }
    // Frequencies read before the first frame are zeros.
    for (ZAlignedArray<double>* a : {&Frequencies, &PreviousPhases}) {
        a->SetCount(n / 2);
        std::fill(a->begin(), a->end(), 0.0);
    }
    AcceptedBin = -1;
    DetectedFrequency = -1.0;
    Candidate = 0;
    StabilityCountdown = 0;
    if (!(rate >= 1)) return;
    const int32_t hop = n - OverlapSamples;
    if (n != 0) StabilityFrames = ClampToInt(std::round(rate * StabilityTime / hop), INT32_MIN, INT32_MAX);
    if (Smoothing + 1e-10 < 1) {
        // The limit applies to log10 of the frequency and grows with the hop: Smoothing 0.5 allows
        // 20 * 0.0625 + 0.01 = 1.26 decades per second. A steady pitch is accepted once per
        // StabilityFrames frames, so the step is multiplied to match.
        MaxLogStep = hop * (20 * std::pow(Smoothing, 4) + 0.01) / rate;
        if (StabilityFrames > 0) MaxLogStep *= StabilityFrames;
        SmoothingOn = 1;
    } else {
        SmoothingOn = 0;
    }
    const int32_t top = std::max(n / 2 - 1, 0);
    FirstBin = ClampToInt(std::floor(MinFrequency * n / rate), 0, top);
    LastBin = std::max(FirstBin, ClampToInt(std::ceil(n * MaxFrequency / rate), 0, top));
}

void ZPitchEstimator::EstimateTimeDomain(int32_t n, const float* frame) {
    // Zero padding to at least twice the frame keeps the autocorrelation from wrapping round, so a
    // lag compares only samples that really lie that far apart.
    const int32_t size = NextPowerOfTwo(2 * n);
    PoolBlockGuard guard{ZBlockPool::Allocate(size * (int32_t)sizeof(float))};
    float* r = static_cast<float*>(guard.block->data);
    std::memcpy(r, frame, sizeof(float) * (size_t)n);
    std::memset(r + n, 0, sizeof(float) * (size_t)(size - n));
    AutoFFT.SetSize(size);
    AutoFFT.Forward(r, r);
    r[0] *= r[0];
    r[1] *= r[1];
    for (int32_t k = 2; k < size; k += 2) {
        r[k] = r[k] * r[k] + r[k + 1] * r[k + 1];
        r[k + 1] = 0;
    }
    AutoFFT.Inverse(r, r);
    int32_t lag = -1;
    PeakBin = -1;
    if (r[0] > 1e-5) {
        int32_t k = 1;
        // Lags near 0 correlate strongly whatever the pitch, so the search starts after the curve
        // has dropped below zero and come back above it. A lag of 100 samples in a frame of 2048
        // means 20 whole periods, hence bin 20.
        while (k < n && !(r[k] < 0))
            ++k;
        while (k < n && !(r[k] > 0))
            ++k;
        const int32_t s = std::max(k, 3);
        lag = s - 1;
        if (s < n) {
            const float* low = std::min_element(r + s, r + n);
            const float* high = std::max_element(r + s, r + n);
            lag = (int32_t)((std::fabs(*low) < std::fabs(*high) ? high : low) - r);
        }
        PeakBin = n / lag;
    }
    // The bin must lie in the spectrum's half to be looked up.
    if (PeakBin >= 1 && (PeakBin >= Bins() || Frequencies[PeakBin] >= 500)) {
        TimeDomainValid = 0;
        PeakBin = -1;
    } else {
        TimeDomainValid = lag > 0;
    }
}

void ZPitchEstimator::AnalyzePhases(const float* spectrum, int32_t first, int32_t last) {
    const int32_t bins = Bins();
    Phases[0] = (float)std::atan2(0.0, (double)spectrum[0]);
    Magnitudes[0] = std::fabs(spectrum[0]);
    for (int32_t i = 1; i < bins; ++i) {
        const double re = spectrum[2 * i], im = spectrum[2 * i + 1];
        Phases[i] = (float)std::atan2(im, re);
        Magnitudes[i] = (float)std::sqrt(re * re + im * im);
    }
    for (int32_t i = std::max(first, 0); i < std::min(bins, last); ++i) {
        // d is the phase change beyond that of a tone at the bin centre, brought within pi by
        // removing whole turns: 3.5 pi gives turns = 2 and leaves -0.5 pi. At half overlap this
        // places the tone half a bin below i.
        double d = Phases[i] - PreviousPhases[i] - PhaseAdvance * i;
        PreviousPhases[i] = Phases[i];
        const double turns = (double)(((int64_t)(std::fabs(d) / std::numbers::pi) + 1) / 2);
        d -= kTwoPi * (d < 0 ? -turns : turns);
        Frequencies[i] = (i + d / PhaseAdvance) * BinWidth;
    }
    FrameMaximum = bins > 0 ? *std::max_element(Magnitudes.begin(), Magnitudes.end()) : 0;
    ApplyProductPasses();
}

void ZPitchEstimator::ApplyProductPasses() {
    if (ProductPasses <= 0) return;
    const int32_t bins = Bins();
    int32_t p = 1;
    for (; p <= ProductPasses && (bins >> p) > 0; ++p) {
        const int32_t n = bins >> p;
        float top = 0;
        for (int32_t j = 0; j < n; ++j) {
            // Multiplying a bin by the pair an octave above favours tones that have a matching
            // harmonic. Only the lower half has such a pair, so the valid range halves with each
            // pass.
            Work[j] = (Magnitudes[2 * j] + Magnitudes[2 * j + 1]) * Magnitudes[j];
            top = std::max(top, Work[j]);
        }
        const float scale = FrameMaximum / std::max(top, 1e-10f);
        for (int32_t j = 0; j < n; ++j)
            Magnitudes[j] = Work[j] * scale;
    }
    // p - 1 passes have run: with 1024 bins and two passes, bins from 256 up hold leftovers.
    for (int32_t j = bins >> (p - 1); j < bins; ++j)
        Magnitudes[j] = 0;
}

int32_t ZPitchEstimator::StrongestBin(const float* values, int32_t from, int32_t to) const {
    to = std::min(to, Bins());
    if (from >= to) return from - 1;
    return (int32_t)(std::max_element(values + from, values + to) - values);
}

void ZPitchEstimator::DecideFrame() {
    if (MinLevel > 1e-20 && MinLevel * (FrameLength / 2) > FrameMaximum) return;
    int32_t c;
    if (Mode == 0)
        c = TimeDomainValid ? TrackPeak(FirstBin, LastBin) : FindHarmonicPeak();
    else if (Mode == 1)
        c = FindHarmonicPeak();
    else if (Mode == 2)
        c = StrongestBin(Magnitudes.Data(), FirstBin, LastBin);
    else
        return;
    if (c < 1 || c >= Bins()) return;
    const double f = Frequencies[c];
    if (f < MinFrequency || f > MaxFrequency) return;
    if (StabilityFrames <= 0) return AcceptPeak(c);
    // The pitch has to stay within 0.8 to 1.25 times the last candidate. With StabilityFrames 3,
    // the first frame sets the candidate, two more count down to 1 and the fourth is accepted.
    // Frames rejected above leave the countdown and DetectedFrequency unchanged.
    if (f < 0.8 * Candidate || f > 1.25 * Candidate) {
        Candidate = f;
        StabilityCountdown = StabilityFrames;
    } else if (StabilityCountdown > 1) {
        --StabilityCountdown;
        Candidate = f;
    } else {
        AcceptPeak(c);
        Candidate = f;
        StabilityCountdown = StabilityFrames;
    }
}

int32_t ZPitchEstimator::ClimbToPeak(int32_t start, int32_t low, int32_t high) const {
    high = std::min(high, Bins() - 1);
    int32_t bin = start;
    const float* m = Magnitudes.Data();
    while (low < bin && bin < high) {
        const bool left = m[bin - 1] >= m[bin + 1];
        const int32_t next = left ? bin - 1 : bin + 1;
        if (!(m[next] > m[bin])) break;
        bin = next;
    }
    return std::clamp(bin, low, std::max(low, high));
}

int32_t ZPitchEstimator::TrackPeak(int32_t low, int32_t high) {
    high = std::min(high, Bins() - 1);
    int32_t c = ClimbToPeak(PeakBin, low, high);
    if (c < FrameLength / 4 && 2 * c < Bins() && Frequencies[c] >= 500 &&
        Magnitudes[c] < 0.0316f * Magnitudes[2 * c])
        c = ClimbToPeak(2 * c, low, high);
    PeakBin = c;
    return std::clamp(c, low, std::max(low, high));
}

void ZPitchEstimator::WeightByHarmonics(int32_t from) {
    const int32_t bins = Bins();
    for (int32_t h = 2; h <= 3; ++h) {
        int32_t j = from;
        // Bins whose harmonic group would run off the spectrum are zeroed below and cannot win:
        // with 1024 bins, h = 3 leaves 340 as the last candidate.
        for (; h * j < bins - h; ++j) {
            float sum = 0;
            for (int32_t k = 0; k < h; ++k)
                sum += Magnitudes[h * j + k];
            Work[j] *= sum;
        }
        for (; j < bins; ++j)
            Work[j] = 0;
    }
}

int32_t ZPitchEstimator::FindHarmonicPeak() {
    const int32_t bins = Bins();
    if (FrameLength < 2 || bins < 1) return -1;
    std::memcpy(Work.Data(), Magnitudes.Data(), sizeof(float) * (size_t)bins);
    if (*std::max_element(Work.begin(), Work.end()) < 1.0f) return -1;
    int32_t p = StrongestBin(Work.Data(), FirstBin, LastBin);
    if (p < FirstBin) return -1;
    const float g = Work[p];
    int32_t start = FirstBin;
    const bool lowerStrong = p > FirstBin && p - 1 > FirstBin &&
                             *std::max_element(Work.begin() + FirstBin, Work.begin() + (p - 1)) >= 0.01f * g;
    if (lowerStrong) {
        std::memcpy(Work.Data(), Magnitudes.Data(), sizeof(float) * (size_t)bins);
        // p moves down to the lowest bin holding at least 1% of the peak, and weaker bins on the
        // way are zeroed, so the harmonic weighting starts at the lowest plausible fundamental.
        for (int32_t j = p - 1; j >= FirstBin; --j) {
            if (Work[j] < 0.01f * g)
                Work[j] = 0;
            else
                p = j;
        }
        WeightByHarmonics(p);
        start = p;
    }
    const int32_t c = StrongestBin(Work.Data(), start, LastBin);
    int32_t result = c;
    if (c > FirstBin) {
        const float t = 0.1f * Work[c];
        // Later divisors overwrite earlier ones, so the lowest subharmonic with a tenth of the
        // peak's weight wins. The neighbours absorb the rounding of c / h: for c = 41 and h = 2,
        // bins 20, 21 and 19 are tried in turn.
        for (int32_t h = 2; h <= 4; ++h) {
            const int32_t j = c / h;
            if (j < 2) break;
            if (Work[j] >= t)
                result = j;
            else if (Work[j + 1] >= t)
                result = j + 1;
            else if (Work[j - 1] >= t)
                result = j - 1;
        }
    }
    PeakBin = result;
    return result;
}

double ZPitchEstimator::MedianOfHarmonics(int32_t c, double f) const {
    double values[64];
    int32_t count = 0;
    values[count++] = f;
    // A harmonic's frequency divided by its number is another estimate of the fundamental: 200,
    // 402 / 2 and 606 / 3 give 200, 201 and 202, so the median is 201.
    for (int32_t h = 2; h <= MedianHarmonics && count < 64 && h * c + 4 < Bins(); ++h) {
        const double g = Frequencies[h * c] / h;
        if (Magnitudes[h * c] >= 0.1f * Magnitudes[c] && g >= 0.9 * f && g <= 1.1 * f) values[count++] = g;
    }
    if (count < 3) return f;
    std::sort(values, values + count);
    return values[count / 2];
}

void ZPitchEstimator::AcceptPeak(int32_t c) {
    double f = Frequencies[c];
    if (f >= 1 && MedianHarmonics > 0) f = MedianOfHarmonics(c, f);
    AcceptedBin = c;
    // The first accepted pitch is taken whole, since DetectedFrequency starts at -1. After that,
    // from 200 Hz with a MaxLogStep of 0.1, a jump to 400 Hz yields only about 251.8 Hz.
    if (SmoothingOn && DetectedFrequency >= 1) {
        if (f < 1) return;
        const double previous = std::log10(DetectedFrequency);
        f = std::pow(10.0, std::clamp(std::log10(f), previous - MaxLogStep, previous + MaxLogStep));
    }
    DetectedFrequency = f;
}

// ---------------------------------------------------------------------------
// Detector

ZPitchDetector::ZPitchDetector() {
    // Half-overlapping frames; the estimator keeps its own default until
    // the first configuration.
    overlap = 0.5;
}

// The base Update is not virtual, so Feed's own call refreshes just the window and buffers. A
// change of frameLength or overlap has to go through this method for the estimator to follow.
void ZPitchDetector::Update() {
    ZOverlapAnalyzer::Update();
    SetSampleRate(estimator.SampleRate, 0);
}

void ZPitchDetector::SetSampleRate(double rate, int32_t referenceLength) {
    if (!(rate >= 1)) return;
    if (referenceLength > 0) {
        const int32_t a = ClampToInt(std::round(rate / 48000 * referenceLength), 0, kMaxFrameLength);
        const int32_t c = a >= 3 ? NextPowerOfTwo(a) : a;
        // Takes the nearer power of two, the lower on a tie: a reference of 2048 stays 2048 at
        // 44100 Hz (1882), but becomes 1024 at 32000 Hz (1365). Update comes back here with a
        // reference of 0, which ends the recursion.
        const int32_t n = std::abs(a - c) < std::abs(c / 2 - a) ? c : c / 2;
        if (n != frameLength) {
            frameLength = n;
            Update();
        }
    }
    estimator.Configure(overlap, rate, frameLength);
    Reset();
}

void ZPitchDetector::OnFrame(int32_t n, float* frame) {
    estimator.TimeDomainValid = estimator.MaxFrequency < 5001;
    if (estimator.TimeDomainValid) estimator.EstimateTimeDomain(n, frame);
}

void ZPitchDetector::OnSpectrum(int32_t n, float* spectrum) {
    (void)n;
    // MedianOfHarmonics reads Frequencies at multiples of the peak, possibly beyond LastBin, so
    // the whole half spectrum has to be brought up to date for it.
    const int32_t last = estimator.MedianHarmonics >= 2 ? estimator.FrameLength / 2 : estimator.LastBin;
    estimator.AnalyzePhases(spectrum, estimator.FirstBin, last);
    estimator.DecideFrame();
}
