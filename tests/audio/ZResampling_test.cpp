/*
 * Tests resampling from the bottom up: the sinc table and its interpolation, ResampleToLength,
 * which changes a sound in place, and RenderResampled, which mixes a source into a range of an
 * output with gain, pan, width and envelope. The smoothing filter's kernels come last. Expected
 * values come from slow reference formulas written here or from fixed table rows. One test
 * compares bit for bit and switches the code path used by the whole process, which it sets back at
 * the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "audio/ZAudioCustomChunks.h"
#include "audio/ZAudioSamples.h"
#include "audio/ZSincKernel.h"
#include "audio/ZSmoothingFilter.h"
#include "base/ZProcessorLevel.h"
#include "dsp/ZSincInterpolation.h"
#include "envelope/ZCompiledEnvelope.h"
#include "envelope/ZEnvelope.h"

namespace {

// Takes a plain function pointer, so a lambda passed here must capture nothing. The values are
// computed in double and narrowed to float once.
void Fill(ZAudioSamples& s, int32_t channels, int32_t length, double (*f)(int32_t c, int32_t i)) {
    s.SetFormat(channels, 44100, length, true);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < length; ++i)
            s.Channel(c)[i] = (float)f(c, i);
}

// Phase and offset differ by channel, so mixing up channels changes the result. For two channels
// the peak stays below 1.
double Wave(int32_t c, int32_t i) {
    return std::sin(i * 0.037 + c * 1.3) * 0.8 + (c + 1) * 0.05;
}

// Catmull-Rom at p over a source with zeros outside it.
double Cubic(const ZAudioSamples& s, int32_t c, double p) {
    // Floor, not a cast: at -2.5 it gives -3 and a fraction of 0.5, where a cast would give -2 and
    // a negative fraction.
    const int32_t k = (int32_t)std::floor(p);
    const double t = p - k;
    auto at = [&](int32_t j) { return j < 0 || j >= s.Length ? 0.0 : (double)s.Channel(c)[j]; };
    const double ym = at(k - 1), y0 = at(k), y1 = at(k + 1), y2 = at(k + 2);
    const double c1 = 0.5 * (y1 - ym), c2 = ym - 2.5 * y0 + 2 * y1 - 0.5 * y2,
                 c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - ym);
    // At t = 0 this is y0, and at t = 1 the terms add up to y1, so the curve passes through the
    // samples.
    return ((c3 * t + c2) * t + c1) * t + y0;
}

// The window the sinc kernel carries at a distance.
double Window(double t) {
    // Row 0 is the height of the sinc at its centre, which equals its cutoff. Dividing a row by
    // the bare sinc at the same distance leaves the window. The distance must not be 0, where
    // sin(a) / a is 0 / 0, and near the zeros of the sine the quotient is unreliable.
    const double fc = SincKernelTable()[0];
    const double a = M_PI * fc * t;
    return SincKernelTable()[(int32_t)(t * 128)] / (fc * std::sin(a) / a);
}

} // namespace

TEST(SincKernel, RowsWindowAndEnd) {
    // The table has 128 rows for each sample of distance, so row 256 is distance 2, and the last
    // one, 2463, is a little over 19 samples out.
    const double* T = SincKernelTable();
    const struct {
        int32_t index;
        double value;
    } rows[] = {{0, 0.8314723729548406},       {1, 0.8314140055403082},      {64, 0.6124609274882937},
                {128, 0.1586992324220288},     {256, -0.13174368939679199},  {384, 0.09437042038205042},
                {640, 0.021746367042796304},   {1280, 0.006634270236629583}, {2304, 4.721331043794107e-06},
                {2432, -5.614079862114045e-06}};
    // The tolerance is relative, so the tiny rows near the end are held as strictly as the large
    // ones.
    for (const auto& r : rows)
        EXPECT_NEAR(T[r.index], r.value, std::fabs(r.value) * 1e-12) << r.index;
    EXPECT_EQ(T[2463], 0);
    const struct {
        double t, w;
    } windows[] = {{1, 0.98716}, {2, 0.94948}, {5, 0.71994}, {10, 0.24951}, {15, 0.02938}, {19, 0.00057}};
    for (const auto& w : windows)
        EXPECT_NEAR(Window(w.t), w.w, 5e-5) << w.t;
    // Smooth and falling: the window between the rows never rises.
    for (int32_t n = 1; n < 2463; ++n) {
        const double t = n / 128.0, next = (n + 1) / 128.0;
        // Close to a zero crossing of the sinc, Window divides by almost nothing, so pairs of rows
        // with either one there are left out.
        if (std::fabs(std::sin(M_PI * T[0] * t)) < 0.05 || std::fabs(std::sin(M_PI * T[0] * next)) < 0.05)
            continue;
        ASSERT_LE(Window(next), Window(t) + 1e-9) << n;
    }
}

TEST(SincKernel, InterpolationIsSymmetric) {
    // InterpolateSinc reads 37 samples and measures the fraction from the middle one, index 18,
    // toward index 19.
    std::vector<float> impulse(37, 0.0f);
    impulse[18] = 1;
    for (double f : {0.1, 0.25, 0.5, 0.73}) {
        // The impulse seen from f after it and from f before the next sample.
        const float after = InterpolateSinc(impulse.data(), f);
        std::vector<float> shifted(37, 0.0f);
        shifted[19] = 1;
        // With f = 0.25 this position is 18.75, a quarter before the impulse at 19. The first one
        // was 18.25, a quarter after the impulse at 18, so both must weigh it alike.
        const float before = InterpolateSinc(shifted.data(), 1 - f);
        EXPECT_NEAR(after, before, 1e-7) << f;
    }
}

TEST(ResampleToLength, SameLengthChangesNothing) {
    ZAudioSamples s;
    Fill(s, 2, 100, Wave);
    s.Name = ZString("take");
    s.CustomChunks = std::make_unique<ZAudioCustomChunks>();
    const float* before = s.Channel(0);
    // Nothing may be rebuilt here. A real change of length drops the name and the custom chunks,
    // as the next test shows, so keeping them proves that the call returned early.
    s.ResampleToLength(100, true, true);
    EXPECT_EQ(s.Channel(0), before);
    EXPECT_EQ(s.Name, ZString("take"));
    EXPECT_NE(s.CustomChunks, nullptr);
}

TEST(ResampleToLength, HalvingAnImpulseWithTheSincPath) {
    ZAudioSamples s;
    Fill(s, 1, 400, [](int32_t, int32_t i) { return i == 100 ? 1.0 : 0.0; });
    s.Name = ZString("take");
    s.BitsPerSample = 24;
    s.SetFlag(ZAudioSamples::kFloatSource, false);
    s.CustomChunks = std::make_unique<ZAudioCustomChunks>();
    s.ResampleToLength(200, true, false);
    ASSERT_EQ(s.Length, 200);
    // The step is 2, so output 50 falls exactly on the impulse at 100 and gets row 0. Outputs 49
    // and 51 lie 2 samples away and get row 2 * 128 = 256.
    EXPECT_FLOAT_EQ(s.Channel(0)[50], (float)0.8314723729548406);
    EXPECT_FLOAT_EQ(s.Channel(0)[49], (float)-0.13174368939679199);
    EXPECT_FLOAT_EQ(s.Channel(0)[51], (float)-0.13174368939679199);
    EXPECT_FALSE(s.IsBorrowed());
    // The new contents lose the name and the custom chunks but keep the format. The sample rate
    // stays as well, so the sound plays for half as long.
    EXPECT_TRUE(s.Name.IsEmpty());
    EXPECT_EQ(s.CustomChunks, nullptr);
    EXPECT_EQ(s.SampleRate, 44100);
    EXPECT_EQ(s.ChannelCount, 1);
    EXPECT_EQ(s.BitsPerSample, 24);
    EXPECT_FALSE(s.IsFloatSource());
}

TEST(ResampleToLength, ScalingAmplitudeAndLongSignals) {
    for (bool sinc : {true, false}) {
        ZAudioSamples plain, scaled;
        Fill(plain, 2, 5000, Wave);
        Fill(scaled, 2, 5000, Wave);
        plain.ResampleToLength(2500, sinc, false);
        // The last argument multiplies the samples by old length over new length, here 5000 / 2500
        // = 2.
        scaled.ResampleToLength(2500, sinc, true);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 2500; i += 97)
                EXPECT_FLOAT_EQ(scaled.Channel(c)[i], 2 * plain.Channel(c)[i]) << sinc << " " << i;
        // A slow sine keeps its shape across the blocks of both paths.
        for (int32_t i = 30; i < 2470; ++i)
            ASSERT_NEAR(plain.Channel(1)[i], Wave(1, 2 * i), 0.02) << sinc << " " << i;
    }
    ZAudioSamples up;
    Fill(up, 1, 3000, Wave);
    // The 40 outputs at either end are not compared: the kernel reaches 18 samples to both sides,
    // and beyond the ends it meets zeros, which bend the curve. Output 40 lies at source position
    // 27.2, clear of that.
    up.ResampleToLength(4410, true, false); // not a whole ratio, across three blocks
    for (int32_t i = 40; i < 4370; ++i)
        ASSERT_NEAR(up.Channel(0)[i], std::sin(i * 3000.0 / 4410 * 0.037) * 0.8 + 0.05, 2e-3) << i;
}

// Every body of the resampler's loop gives, bit for bit, InterpolateSinc of
// the 37 samples around each position (zeros outside the source), across the
// blocks, for every channel.
TEST(ResampleToLength, SincPathEqualsInterpolateSincInEveryBody) {
    std::vector<int32_t> levels = {0};
    // Level 8 is tried just where the processor reports it; elsewhere that body could not run.
    if (GetCPULevel() >= 8) levels.push_back(8);
    for (int32_t level : levels) {
        SincInterpolateRunF.BindLevel(level);
        for (const auto& [channels, length, newLength] :
             {std::tuple{2, 5000, 5442}, std::tuple{3, 4100, 1783}, std::tuple{1, 700, 2100}}) {
            // The sound is resampled in place, so a second, equal copy is needed to compute the
            // expected values.
            ZAudioSamples source, s;
            Fill(source, channels, length, [](int32_t c, int32_t i) { return std::sin(i * 0.3 + c) * 0.7; });
            Fill(s, channels, length, [](int32_t c, int32_t i) { return std::sin(i * 0.3 + c) * 0.7; });
            s.ResampleToLength(newLength, true, false);
            ASSERT_EQ(s.Length, newLength);
            const double ratio = (double)length / newLength;
            for (int32_t c = 0; c < channels; ++c) {
                double pos = 0;
                // The position is summed step by step and not computed as i * ratio. The two round
                // differently, and an exact comparison leaves no room for that.
                for (int32_t i = 0; i < newLength; ++i, pos += ratio) {
                    const int32_t whole = (int32_t)pos;
                    float w[37];
                    for (int32_t j = 0; j < 37; ++j) {
                        // Slot 18 of the window is the sample at the whole position. For output 0
                        // the slots 0 to 17 lie before the source and are zero.
                        const int32_t at = whole - 18 + j;
                        w[j] = at < 0 || at >= length ? 0.0f : source.Channel(c)[at];
                    }
                    ASSERT_EQ(s.Channel(c)[i], InterpolateSinc(w, pos - whole))
                        << "level " << level << " channel " << c << " output " << i;
                }
            }
        }
    }
    // The binding is shared by the process, so the processor's own level is put back for whatever
    // runs next.
    SincInterpolateRunF.BindLevel(GetCPULevel());
}

TEST(RenderResampled, NegativePositionsAndBadSteps) {
    ZAudioSamples source, out;
    Fill(source, 1, 50, Wave);
    out.SetFormat(1, 44100, 10, false);
    for (int32_t i = 0; i < 10; ++i)
        out.Channel(0)[i] = 9;
    // Outputs 0 to 2 fall at -2.5, -1.5 and -0.5, before the source, and are zero. Output 3 is the
    // first inside, at 0.5. The return value is the position after the last output: -2.5 + 10 =
    // 7.5.
    const double end = out.RenderResampled(0, 10, source, -2.5, 1, 1, 0, 1, nullptr, false);
    EXPECT_DOUBLE_EQ(end, 7.5);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(out.Channel(0)[i], 0);
    EXPECT_NEAR(out.Channel(0)[3], Cubic(source, 0, 0.5), 1e-6);
    for (double step : {0.0, -1.0, (double)NAN, (double)INFINITY}) {
        out.Channel(0)[4] = 9;
        // A step that is zero, negative or not finite renders nothing and returns the start
        // position unchanged. Add mode then leaves the output as it was, while write mode still
        // clears the range.
        EXPECT_EQ(out.RenderResampled(2, 5, source, 3, step, 1, 0, 1, nullptr, true), 3) << step;
        EXPECT_EQ(out.Channel(0)[4], 9) << step; // add mode leaves the range
        out.RenderResampled(2, 5, source, 3, step, 1, 0, 1, nullptr, false);
        EXPECT_EQ(out.Channel(0)[4], 0) << step;
    }
    // Past the end of the source: zeros in write mode.
    out.RenderResampled(0, 10, source, 45, 1, 1, 0, 1, nullptr, false);
    EXPECT_EQ(out.Channel(0)[9], 0);
}

TEST(RenderResampled, EveryChannelCaseAgainstCatmullRom) {
    struct Case {
        int32_t outputs, inputs;
        float pan, width;
        bool envelope, add;
    };
    // Pan and width count just with two outputs, so the mono case that sets both to 0.5 must come
    // out as if they were not given.
    const Case cases[] = {
        {2, 1, 0, 1, false, false},       {2, 1, 0, 1, true, true},        {2, 1, 0.5f, 1, false, false},
        {2, 1, -0.4f, 1, true, false},    {2, 2, 0, 1, false, true},       {2, 2, 0, 1, true, false},
        {2, 2, 0.3f, 0.5f, false, false}, {2, 2, -0.7f, 1.4f, true, true}, {1, 2, 0, 1, true, false},
        {1, 1, 0.5f, 0.5f, false, true},  {3, 2, 0, 1, false, false},      {3, 2, 0, 1, true, true},
    };
    ZEnvelope envelope;
    // The envelope spans the length of the source and is read at the source position, not at the
    // output index: at 2000 the gain is 0.2 + 0.8 / 2 = 0.6.
    envelope.MaxX = 4000;
    envelope.ResetToLine(0.2, 1);
    envelope.Update();
    for (const Case& k : cases) {
        ZAudioSamples source, out;
        Fill(source, k.inputs, 4000, Wave);
        out.SetFormat(k.outputs, 44100, 3100, false);
        for (int32_t c = 0; c < k.outputs; ++c)
            for (int32_t i = 0; i < 3100; ++i)
                out.Channel(c)[i] = 0.25f;
        ZCompiledEnvelope compiled(envelope);
        // The first three outputs, at -3.3, -2.0655 and -0.831, lie before the source. The fourth,
        // at 0.4035, is the first to sound. Neither number is whole, so the fraction changes from
        // output to output.
        const double position = -3.3, step = 1.2345;
        const float gain = 0.7f;
        const double end = out.RenderResampled(50, 3000, source, position, step, gain, k.pan, k.width,
                                               k.envelope ? &compiled : nullptr, k.add);
        EXPECT_NEAR(end, position + 3000 * step, 1e-6);
        for (int32_t i = 0; i < 3000; ++i) {
            const double p = position + i * step;
            const double base = k.add ? 0.25 : 0.0;
            if (p < 0 || p + step > 4000 - 2 - 1e-6) {
                // Rounding may put a position on either side of the limit, so outputs within 1e-6
                // of it are not judged. Those clearly outside must equal the base exactly.
                if (p < -1e-6 || p + step > 4000 - 2 + 1e-6) {
                    for (int32_t c = 0; c < k.outputs; ++c)
                        ASSERT_EQ(out.Channel(c)[50 + i], (float)base) << k.outputs << k.inputs << " " << i;
                }
                continue;
            }
            const double g = gain * (k.envelope ? 0.2 + 0.8 * p / 4000 : 1.0);
            std::vector<double> expected(k.outputs);
            if (k.outputs == 2 && (k.pan != 0 || k.width != 1)) {
                // A mono source counts as width 0. With width 1, H is 0.5, u is 1 and v is 0, so
                // both channels pass unmixed; with width 0, u and v are equal and both outputs get
                // the same blend.
                const double w = k.inputs == 1 ? 0.0 : k.width, b = k.pan;
                const double H = 0.5 / std::sqrt(0.5 + 0.5 * w * w), u = H * (1 + w), v = H * (1 - w);
                const double L = Cubic(source, 0, p) * g, R = Cubic(source, k.inputs == 1 ? 0 : 1, p) * g;
                // Panning moves signal and does not drop it: what the far output loses is added to
                // the near one, so the two outputs together keep the same sum at every pan.
                if (b >= 0) {
                    expected[0] = R * (1 - b) * v + L * (1 - b) * u;
                    expected[1] = R * (u + b * v) + L * (v + b * u);
                } else {
                    expected[0] = R * (-b * u + v) + L * (-b * v + u);
                    expected[1] = (b + 1) * (R * u + L * v);
                }
            } else {
                // Surplus outputs start again from the first input, so the third output of a
                // stereo source repeats channel 0. A single output takes channel 0 alone and does
                // not blend the two.
                for (int32_t c = 0; c < k.outputs; ++c)
                    expected[c] = Cubic(source, (k.outputs == 2 && k.inputs == 1) ? 0 : c % k.inputs, p) * g;
            }
            for (int32_t c = 0; c < k.outputs; ++c)
                ASSERT_NEAR(out.Channel(c)[50 + i], expected[c] + base, 2e-5)
                    << k.outputs << " " << k.inputs << " pan " << k.pan << " i " << i;
        }
        for (int32_t c = 0; c < k.outputs; ++c) {
            // The range covers outputs 50 to 3049. The samples directly outside it must keep their
            // 0.25, in write mode too.
            EXPECT_EQ(out.Channel(c)[49], 0.25f);
            EXPECT_EQ(out.Channel(c)[3050], 0.25f);
        }
    }
}

TEST(RenderResampled, MonoToStereoPanning) {
    ZAudioSamples source, out;
    Fill(source, 1, 300, Wave);
    out.SetFormat(2, 44100, 200, false);
    out.RenderResampled(0, 200, source, 0, 1, 1, 0, 1, nullptr, false);
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(out.Channel(0)[i], out.Channel(1)[i]);
    out.RenderResampled(0, 200, source, 0, 1, 1, 1, 1, nullptr, false);
    for (int32_t i = 0; i < 200; ++i) {
        ASSERT_EQ(out.Channel(0)[i], 0);
        // With width 0, u and v are both 0.5 / sqrt(0.5). Full pan to the right adds four such
        // shares of the one source channel, a factor of about 2.83, while the left output gets
        // nothing.
        ASSERT_NEAR(out.Channel(1)[i], source.Channel(0)[i] * 4 * 0.5 / std::sqrt(0.5), 1e-5);
    }
}

TEST(ZSmoothingFilter, Kernels) {
    // Half length 1 gives three taps, with outer weights of exp(-4), about 0.0183, beside a middle
    // one of 1. Divided by their sum, 1.0366, they become 0.01767 and 0.96466. KernelSum is the
    // sum before that division.
    ZSmoothingFilter filter(1);
    ASSERT_EQ(filter.KernelCount(), 3);
    EXPECT_NEAR(filter.Kernel()[0], 0.0176684, 1e-7);
    EXPECT_NEAR(filter.Kernel()[1], 0.9646632, 1e-7);
    EXPECT_NEAR(filter.Kernel()[2], 0.0176684, 1e-7);
    EXPECT_NEAR(filter.KernelSum(), 1 + 2 * std::exp(-4.0), 1e-7);
    // A half length of 2.5 rounds up to 3 taps a side, 7 in all, and here they weigh the same.
    filter.Setup(2.5, 1);
    ASSERT_EQ(filter.KernelCount(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_NEAR(filter.Kernel()[i], 1.0 / 7, 1e-7);
    // A width of 0 is recorded but builds no kernel, so the 7 equal taps of the earlier setup
    // remain.
    filter.Setup(0, 0);
    EXPECT_EQ(filter.Width(), 0);
    EXPECT_EQ(filter.KernelCount(), 7);
    EXPECT_NEAR(filter.Kernel()[3], 1.0 / 7, 1e-7);
    filter.Setup(NAN, 0);
    filter.Setup(1e300, 0.5); // held at the ceiling
    EXPECT_EQ(filter.HalfLength(), ZSmoothingFilter::kMaxHalfLength);
}
