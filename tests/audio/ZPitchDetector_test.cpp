/*
 * Feeds generated tones to ZPitchDetector and compares the frequency it reports with the one put
 * in. The sample rate must be set first, since it fixes the frame length and the range of bins;
 * samples are then fed, and GetFrequency gives the latest result, or -1 before there is one. Some
 * checks look directly at the frame length and at the estimator's bins.
 */
#include "audio/ZPitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/support/TempFolder.h"

namespace {

std::vector<float> Sine(double frequency, double rate, double seconds, double amplitude = 0.5) {
    std::vector<float> v((size_t)(rate * seconds));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (float)(amplitude * std::sin(2 * M_PI * frequency * i / rate));
    return v;
}

double Detect(const std::vector<float>& samples, double rate) {
    // A new detector for each call, because the result is kept between feeds and would carry over
    // from an earlier tone.
    ZPitchDetector detector;
    detector.SetSampleRate(rate, 4096);
    detector.Feed(samples.data(), (int32_t)samples.size());
    return detector.GetFrequency();
}

} // namespace

TEST(ZPitchDetector, FrameLengthAndBinRange) {
    // Each expected length is the largest power of two not above 4096 * rate / 44100. For 32000 Hz
    // that is 2972, hence 2048; for 96000 Hz it is 8916, hence 8192.
    const struct {
        double rate;
        int32_t n;
    } cases[] = {{44100, 4096}, {22050, 2048}, {96000, 8192}, {32000, 2048}, {48000, 4096}, {8000, 512}};
    for (const auto& c : cases) {
        ZPitchDetector d;
        d.SetSampleRate(c.rate, 4096);
        EXPECT_EQ(d.frameLength, c.n) << c.rate;
        EXPECT_EQ(d.GetFrequency(), -1);
    }
    ZPitchDetector d;
    d.SetSampleRate(44100, 4096);
    EXPECT_EQ(d.estimator.FirstBin, 1);
    // At 44100 Hz a bin of a 4096-sample frame is 10.77 Hz wide, so bin 93 lies at about 1001 Hz
    // and the range ends near 1000 Hz.
    EXPECT_EQ(d.estimator.LastBin, 93);
    EXPECT_EQ(d.keptSamples, 2048);
    d.SetSampleRate(0.5, 4096); // below 1 Hz: nothing changes
    EXPECT_EQ(d.frameLength, 4096);
    d.SetSampleRate(1e12, 4096); // a rate from a file does not size the frame without a limit
    EXPECT_EQ(d.frameLength, ZPitchDetector::kMaxFrameLength);
}

TEST(ZPitchDetector, SinesAcrossRates) {
    for (double rate : {22050.0, 44100.0, 96000.0}) {
        for (double f : {30.0, 55.0, 100.0, 130.8, 220.0, 440.0, 523.25, 777.0, 950.0}) {
            const double found = Detect(Sine(f, rate, 1.0), rate);
            // Low tones span few bins, so they get 1 percent: 30 Hz may be off by 0.3 Hz, while
            // 440 Hz may be off by 0.44 Hz.
            const double tolerance = f >= 100 ? 0.001 : 0.01;
            EXPECT_NEAR(found, f, f * tolerance) << rate << " Hz, " << f;
        }
    }
}

TEST(ZPitchDetector, SilenceKeepsTheResultAndHighTonesAreRefused) {
    ZPitchDetector detector;
    detector.SetSampleRate(44100, 4096);
    const std::vector<float> tone = Sine(440, 44100, 0.5);
    detector.Feed(tone.data(), (int32_t)tone.size());
    const double found = detector.GetFrequency();
    EXPECT_NEAR(found, 440, 0.44);
    // The frames that still hold the end of the tone may move the result;
    // frames of silence alone leave it.
    const std::vector<float> silence(44100, 0.0f);
    // Two whole frames of silence push the tone out of the detector. From then on the result must
    // stay exactly equal, not merely close.
    detector.Feed(silence.data(), 8192);
    const double kept = detector.GetFrequency();
    EXPECT_NEAR(kept, 440, 2);
    detector.Feed(silence.data(), (int32_t)silence.size());
    EXPECT_EQ(detector.GetFrequency(), kept);
    for (double f : {1500.0, 3000.0}) {
        const std::vector<float> high = Sine(f, 44100, 1.0);
        EXPECT_LT(Detect(high, 44100), 1000) << f; // nothing above the highest frequency
    }
    // Before the first frame the bin frequencies read as zeros.
    ZPitchDetector fresh;
    fresh.SetSampleRate(44100, 4096);
    for (double v : fresh.estimator.Frequencies)
        ASSERT_EQ(v, 0);
}

TEST(ZPitchDetector, SoxMadeWaves) {
    testsupport::TempFolder folder;
    const struct {
        const char* shape;
        double frequency;
    } waves[] = {{"sawtooth", 110}, {"square", 220}, {"triangle", 330}};
    for (const auto& w : waves) {
        const std::string path = folder.Path() + "/" + w.shape + ".wav";
        // These waves carry overtones besides their base frequency, and the detector must report
        // the base. Writing floats keeps sox from rounding the samples to integers.
        ASSERT_TRUE(
            audiotest::RunTool("sox", {"-n", "-r", "44100", "-b", "32", "-e", "floating-point", path, "synth",
                                       "1", w.shape, std::to_string(w.frequency), "vol", "0.5"}));
        ZAudioSamples samples;
        samples.LoadFromFile(ZString::FromUTF8(path));
        ZPitchDetector detector;
        detector.SetSampleRate(samples.SampleRate, 4096);
        detector.Feed(samples.Channel(0), samples.Length);
        EXPECT_NEAR(detector.GetFrequency(), w.frequency, w.frequency * 0.002) << w.shape;
    }
}
