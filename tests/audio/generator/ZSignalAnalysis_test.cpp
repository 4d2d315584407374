/*
 * Checks how a pitch is found in a recorded sample and how one period of it becomes an 8192-sample
 * cycle. The analysis tests take tones made by the sox tool, or in one case a wave built in
 * memory, run AnalyzeSamplePitch on them, and read the outcome from the report text, the averaged
 * cycle and the harmonic magnitudes. The remaining tests call the two period resamplers and
 * SetCustomSample directly. The wording of the report is itself under test, because Parse finds
 * its numbers by the surrounding text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/generator/ZSignalAnalysis.h"
#include "audio/generator/ZSignalGenerator.h"
#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/support/TempFolder.h"

namespace signal_analysis_test {

constexpr int32_t N = 8192;

// A sox-made file read through the readers into the generator's sample.
void LoadSox(ZSignalGenerator& g, testsupport::TempFolder& folder, const std::string& name,
             const std::vector<std::string>& synth) {
    const std::string path = folder.Path() + "/" + name + ".wav";
    // The -n stands for the input, so the sound comes from synth alone. The format options come
    // after it and before the path, which makes them describe the output file.
    std::vector<std::string> arguments = {"-n", "-r",   "44100", "-b", "32", "-e", "floating-point",
                                          path, "synth"};
    arguments.insert(arguments.end(), synth.begin(), synth.end());
    // A failed ASSERT returns from this helper only. The calling test carries on with whatever
    // sample the generator held before.
    ASSERT_TRUE(audiotest::RunTool("sox", arguments));
    g.harmonicsSample.sample.LoadFromFile(ZString::FromUTF8(path));
}

std::string Text(const ZSignalGenerator& g) {
    return g.harmonicsSample.analysisText.ToStdString();
}

// The pitch and the period length the report gives.
struct Report {
    double pitch = 0;
    int32_t period = 0;
    std::string note;
};

// Uses EXPECT because ASSERT cannot return from a function with a result. A report that does not
// start with the success text gives pitch 0 and period 0, which then fail the checks of the
// caller.
Report Parse(const std::string& text) {
    Report r;
    const std::string head = "Sample was analyzed successfully.\nDetected pitch ";
    EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
    if (text.compare(0, head.size(), head) != 0) return r;
    r.pitch = std::strtod(text.c_str() + head.size(), nullptr);
    // The note lies between the two markers. The first is 5 characters long and the second 22,
    // hence the offsets below. Both strtod and atoi stop at the first character that is not part
    // of the number.
    const size_t open = text.find(" Hz (");
    const size_t close = text.find("), length of a period ");
    if (open != std::string::npos && close != std::string::npos)
        r.note = text.substr(open + 5, close - open - 5);
    if (close != std::string::npos) r.period = std::atoi(text.c_str() + close + 22);
    return r;
}

// There are 1200 cents to an octave and 100 to a semitone. A tolerance of 5 cents at 110 Hz is
// about 0.32 Hz.
double Cents(double f, double reference) {
    return 1200 * std::log2(f / reference);
}

TEST(SignalAnalysis, SawtoothPitchInEveryDetectionMode) {
    testsupport::TempFolder folder;
    for (int32_t mode : {0, 1, 2}) {
        ZSignalGenerator g;
        LoadSox(g, folder, "saw", {"1", "sawtooth", "110"});
        g.harmonicsSample.detectionMode = mode;
        g.AnalyzeSamplePitch();
        EXPECT_TRUE(g.harmonicsSample.sampleAvailable) << mode;
        EXPECT_EQ(g.Lock().ExclusiveCount(), 0);
        const Report r = Parse(Text(g));
        EXPECT_LT(std::fabs(Cents(r.pitch, 110)), 5.0) << Text(g);
        EXPECT_EQ(r.note.substr(0, 4), "A2 (") << Text(g);
        // 44100 / 110 is 400.9 samples, so 401 is the nearest whole period.
        EXPECT_NEAR(r.period, 401, 2) << Text(g);
        // With the averaging left at its default the analysed stretch is one period, so both times
        // in the report are the same.
        const std::string tail = "samples (" + FormatMilliseconds(r.period / 44100.0).ToStdString() +
                                 "), analyzed " + FormatMilliseconds(r.period / 44100.0).ToStdString();
        EXPECT_NE(Text(g).find(tail), std::string::npos) << Text(g);
        // The averaged cycle is a saw: its harmonics fall as 1/h.
        const ZAudioSamples& cycle = g.harmonicsSample.analysisSample;
        ASSERT_EQ(cycle.Length, N);
        EXPECT_EQ(cycle.SampleRate, 44100.0);
        float peak = 0;
        for (int32_t i = 0; i < N; ++i)
            peak = std::fmax(peak, std::fabs(cycle.Channel(0)[i]));
        EXPECT_NEAR(peak, 1.0f, 1e-6);
        // The magnitudes are square roots of the amplitudes relative to the strongest harmonic,
        // and index 0 is the fundamental. The second harmonic of a saw has amplitude 1/2, so m[1]
        // is about 0.707 and its square 0.5; the fourth has 1/4, so m[3] is about 0.5.
        const float* m = g.harmonicsSample.sampleMagnitude;
        EXPECT_NEAR(m[0], 1.0f, 1e-6);
        EXPECT_NEAR(m[1] * m[1], 0.5, 0.05) << mode;
        EXPECT_NEAR(m[3] * m[3], 0.25, 0.05) << mode;
        EXPECT_EQ(g.mode, ZSignalGenerator::kModeHarmonics);
    }
}

TEST(SignalAnalysis, SineAndAveragedPeriods) {
    testsupport::TempFolder folder;
    ZSignalGenerator g;
    LoadSox(g, folder, "sine", {"1", "sine", "440"});
    // A fractional count is rounded up, so 2.5 periods of about 100 samples analyse 300 samples.
    g.harmonicsSample.sampleAveraging = 2.5;
    g.AnalyzeSamplePitch();
    ASSERT_TRUE(g.harmonicsSample.sampleAvailable) << Text(g);
    const Report r = Parse(Text(g));
    EXPECT_LT(std::fabs(Cents(r.pitch, 440)), 5.0) << Text(g);
    EXPECT_EQ(r.note.substr(0, 4), "A4 (");
    EXPECT_NEAR(r.period, 100, 1);
    // Three periods: two whole ones and a half.
    const std::string analyzed = "analyzed " + FormatMilliseconds(r.period * 3 / 44100.0).ToStdString();
    EXPECT_EQ(Text(g).substr(Text(g).size() - analyzed.size()), analyzed);
    EXPECT_NEAR(g.harmonicsSample.sampleMagnitude[0], 1.0f, 1e-6);
    // On the square-root scale a limit of 0.2 means less than 4 percent of the fundamental's
    // amplitude.
    for (int32_t i = 1; i < 256; ++i)
        EXPECT_LT(g.harmonicsSample.sampleMagnitude[i], 0.2f) << i;
}

TEST(SignalAnalysis, HundredHertzSawInModeTwo) {
    testsupport::TempFolder folder;
    ZSignalGenerator g;
    // The note G2 is 98 Hz, so 100 Hz lies about 35 cents above it and the report shows a plus
    // sign. The period is exactly 44100 / 100 = 441. No detection mode is set here, so the default
    // one runs.
    LoadSox(g, folder, "saw100", {"1", "sawtooth", "100"});
    g.AnalyzeSamplePitch();
    const Report r = Parse(Text(g));
    EXPECT_NEAR(r.period, 441, 2);
    EXPECT_EQ(r.note.substr(0, 5), "G2 (+") << Text(g);
    EXPECT_LT(std::fabs(Cents(r.pitch, 100)), 3.0);
}

TEST(SignalAnalysis, FailuresKeepThePreviousResultAndReleaseTheLock) {
    testsupport::TempFolder folder;
    ZSignalGenerator g;
    LoadSox(g, folder, "sine", {"1", "sine", "440"});
    g.AnalyzeSamplePitch();
    ASSERT_TRUE(g.harmonicsSample.sampleAvailable);
    const float kept = g.harmonicsSample.sampleMagnitude[0];
    struct Case {
        const char* name;
        std::vector<std::string> synth;
        const char* text;
    } cases[] = {
        {"short", {"0.1", "sine", "440"}, "Sample was not loaded or is too short."},
        {"silent", {"1", "sine", "440", "vol", "0"}, "Unable to detect the sample pitch."},
    };
    // The 0.1 second tone has 4410 samples and fails on its length. The silent one is long enough
    // and fails later, in the detection itself. Both paths must clear sampleAvailable, keep the
    // old magnitudes and give the lock back.
    for (const Case& c : cases) {
        LoadSox(g, folder, c.name, c.synth);
        g.AnalyzeSamplePitch();
        EXPECT_EQ(Text(g), c.text) << c.name;
        EXPECT_FALSE(g.harmonicsSample.sampleAvailable);
        EXPECT_EQ(g.harmonicsSample.sampleMagnitude[0], kept);
        EXPECT_EQ(g.Lock().ExclusiveCount(), 0);
    }
    g.harmonicsSample.sample.Clear();
    g.AnalyzeSamplePitch();
    EXPECT_EQ(Text(g), "Sample was not loaded or is too short.");
}

TEST(SignalAnalysis, QuickModeKeepsAPeriodLongerThanACycle) {
    // A second of 100 Hz, then 20000 samples below the crossing level: the
    // last period is far longer than 8192 samples.
    ZSignalGenerator g;
    ZAudioSamples& s = g.harmonicsSample.sample;
    const int32_t count = 44100 + 20000 + 4000;
    s.SetFormat(1, 44100, count, true);
    // The 4000 samples at 0.5 rise through the level again and so close the long period.
    float* v = s.Channel(0);
    for (int32_t i = 0; i < count; ++i)
        v[i] = i < 44100 ? (float)std::sin(2 * M_PI * 100 * i / 44100) : i < 64100 ? -0.5f : 0.5f;
    g.harmonicsSample.samplePosition = 0;
    // The sine part holds about 100 periods, so asking for 1000 takes the average on to the long
    // one at the end.
    g.harmonicsSample.sampleAveraging = 1000;
    g.harmonicsSample.detectionMode = 0;
    g.AnalyzeSamplePitch();
    ASSERT_TRUE(g.harmonicsSample.sampleAvailable) << Text(g);
    for (int32_t i = 0; i < N; ++i)
        ASSERT_TRUE(std::isfinite(g.harmonicsSample.analysisSample.Channel(0)[i]));
}

TEST(SignalAnalysis, CubicPeriodReadsCyclically) {
    std::vector<float> v = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81};
    std::vector<float> out(N);
    // At a step of 1 the read positions are whole numbers, so the input comes back exactly and
    // starts over after 10 samples.
    ResamplePeriodCubic(v.data(), 10, out.data(), 1.0);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(out[i], v[i % 10]);
    ResamplePeriodCubic(v.data(), 10, out.data(), 0.5);
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t c = i / 2;
        // Adding 9 modulo 10 is one step back without a negative index. Odd outputs lie midway
        // between two samples, where the cubic weights are -1, 9, 9 and -1 sixteenths. For i = 1
        // the neighbours are 81, 0, 1 and 4, which gives (-81 + 0 + 9 - 4) / 16 = -4.75.
        const double p0 = v[(c + 9) % 10], p1 = v[c % 10], p2 = v[(c + 1) % 10], p3 = v[(c + 2) % 10];
        const double want = i % 2 == 0 ? p1 : (-p0 + 9 * p1 + 9 * p2 - p3) / 16;
        EXPECT_NEAR(out[i], want, 1e-5) << i;
    }
}

TEST(SignalAnalysis, LinearStretch) {
    std::vector<float> v(N, 0.0f);
    v[0] = 2;
    v[1] = 6;
    // The stretch runs in place and keeps both end values. Filling the buffer from the front would
    // overwrite the 6 in v[1] before the later samples had used it.
    StretchPeriodLinear(v.data(), 2);
    for (int32_t i : {0, 1, 4095, 8190, 8191})
        EXPECT_NEAR(v[i], 2 + 4.0 * i / 8191, 1e-5) << i;
    // A period of one sample has no second point to aim at, so it fills the cycle with its value.
    v.assign(N, 0.0f);
    v[0] = 3;
    StretchPeriodLinear(v.data(), 1);
    for (float x : v)
        ASSERT_EQ(x, 3.0f);
    // A period longer than the cycle is shrunk by the same rule, so the buffer must hold the
    // longer of the two lengths. Output 1 reads position 16383 / 8191, just above 2.
    std::vector<float> ramp(16384);
    for (int32_t i = 0; i < 16384; ++i)
        ramp[i] = (float)i;
    StretchPeriodLinear(ramp.data(), 16384);
    for (int32_t i : {0, 1, 100, 8190})
        EXPECT_NEAR(ramp[i], i * 16383.0 / 8191, 1e-2) << i;
    EXPECT_EQ(ramp[8191], 16383.0f);
    std::vector<float> same(N, 1.5f);
    StretchPeriodLinear(same.data(), N);
    EXPECT_EQ(same[8191], 1.5f);
}

TEST(SignalAnalysis, CustomSampleIsResampledInPlaceAndLimitedToFullScale) {
    ZSignalGenerator g;
    ZAudioSamples empty;
    try {
        g.SetCustomSample(empty);
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.message.ToStdString(), "The specified sample is empty.");
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_FALSE(g.sources.customLoaded);
    for (float amplitude : {0.5f, 2.0f}) {
        ZAudioSamples buffer;
        buffer.SetFormat(1, 44100, 1000, false);
        for (int32_t i = 0; i < 1000; ++i)
            buffer.Channel(0)[i] = amplitude * (float)std::sin(2 * M_PI * i / 1000);
        // Both flags start at the opposite of the expected value, so the checks below show that
        // the call itself sets them.
        g.changed = false;
        g.harmonicsDirty = true;
        g.SetCustomSample(buffer);
        EXPECT_EQ(buffer.Length, N);
        EXPECT_TRUE(g.sources.customLoaded);
        EXPECT_TRUE(g.changed);
        EXPECT_FALSE(g.harmonicsDirty);
        float peak = 0;
        for (float x : g.sources.customTable)
            peak = std::fmax(peak, std::fabs(x));
        EXPECT_NEAR(peak, std::fmin(amplitude, 1.0f), amplitude > 1 ? 1e-7 : 0.01) << amplitude;
        float resampledPeak = 0;
        for (int32_t i = 0; i < N; ++i)
            resampledPeak = std::fmax(resampledPeak, std::fabs(buffer.Channel(0)[i]));
        // The gain only ever lowers the level. An amplitude of 0.5 keeps a gain of 1, while 2.0 is
        // brought down by about one half. The table gets the scaled values and the caller's buffer
        // keeps the unscaled ones.
        const float gain = resampledPeak > 1 ? 1 / resampledPeak : 1;
        EXPECT_EQ(g.sources.customTable[N / 4], buffer.Channel(0)[N / 4] * gain);
    }
    const float kept = g.sources.customTable[100];
    // Clearing drops the loaded flag and leaves the table contents in place.
    g.ClearCustomSample();
    EXPECT_FALSE(g.sources.customLoaded);
    EXPECT_EQ(g.sources.customTable[100], kept);
}

} // namespace signal_analysis_test
