#pragma once
// ZPitchDetector: the fundamental frequency of a stream of mono samples. The
// overlap analyser cuts the stream into Hann-windowed frames; per frame an
// autocorrelation gives a period estimate, the phase advance of every bin
// between frames gives its true frequency (phase vocoder), and the estimator
// picks the fundamental's bin by tracking or by a harmonic search and keeps
// the last accepted frequency.

#include <cstdint>

#include "audio/ZOverlapAnalyzer.h"
#include "base/ZArray.h"
#include "base/ZFFT.h"

class ZPitchEstimator {
public:
    ZPitchEstimator() = default;
    ZPitchEstimator(const ZPitchEstimator&) = delete;
    ZPitchEstimator& operator=(const ZPitchEstimator&) = delete;

    void Configure(double overlap, double rate, int32_t frameLength);
    // The autocorrelation period estimate of a raw frame: sets PeakBin and
    // whether the time-domain estimate may be used.
    void EstimateTimeDomain(int32_t n, const float* frame);
    // Phases, bin frequencies and magnitudes of a packed spectrum.
    void AnalyzePhases(const float* spectrum, int32_t first, int32_t last);
    // Picks the frame's bin and accepts it when the rules allow.
    void DecideFrame();
    int32_t ClimbToPeak(int32_t start, int32_t low, int32_t high) const;
    int32_t TrackPeak(int32_t low, int32_t high);
    // -1 when nothing is found.
    int32_t FindHarmonicPeak();
    void AcceptPeak(int32_t bin);

    int32_t FrameLength = 0;
    double Overlap = 0.875;
    double OverlapFraction = 0;
    double OverlapComplement = 0;
    int32_t OverlapSamples = 0;
    double SampleRate = 0;
    int32_t FirstBin = 0, LastBin = 0;
    double PhaseAdvance = 0;
    double BinWidth = 0;
    double BinsPerHertz = 0;
    int32_t PeakBin = -1;
    ZFFT AutoFFT;
    uint8_t TimeDomainValid = 0;
    ZAlignedArray<float> Magnitudes;
    ZAlignedArray<float> Phases;
    ZAlignedArray<float> Work;
    ZAlignedArray<double> Frequencies;
    ZAlignedArray<double> PreviousPhases;
    float FrameMaximum = 0;
    double Candidate = 0;
    double StabilityTime = 0;
    int32_t StabilityFrames = 0;
    int32_t StabilityCountdown = 0;
    double Smoothing = 1.0;
    double MaxLogStep = 0;
    uint8_t SmoothingOn = 0;
    int32_t Mode = 0; // 0 tracking, 1 harmonic search, 2 strongest bin
    double MinLevel = -1.0;
    double MinFrequency = 20.0;
    double MaxFrequency = 1000.0;
    int32_t AcceptedBin = -1;
    double DetectedFrequency = -1.0;
    int32_t MedianHarmonics = 0;
    int32_t ProductPasses = 0;

private:
    int32_t Bins() const { return FrameLength / 2; }
    int32_t StrongestBin(const float* values, int32_t from, int32_t to) const;
    void ApplyProductPasses();
    void WeightByHarmonics(int32_t from);
    double MedianOfHarmonics(int32_t bin, double f) const;
};

class ZPitchDetector : public ZOverlapAnalyzer {
public:
    // Frames above this length are taken at it: the rate comes from files.
    static constexpr int32_t kMaxFrameLength = 1 << 18;

    ZPitchDetector();

    // Nothing below 1 Hz. With a reference length the frame length becomes
    // the power of two nearest to rate / 48000 x reference length. Resets the
    // frames and the result.
    void SetSampleRate(double rate, int32_t referenceLength);
    // After a change of frame length or overlap.
    void Update();
    // Hz; -1 while nothing was accepted.
    double GetFrequency() const { return estimator.DetectedFrequency; }

    ZPitchEstimator estimator;

protected:
    void OnFrame(int32_t length, float* frame) override;
    void OnSpectrum(int32_t length, float* spectrum) override;
};
