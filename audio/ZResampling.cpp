// Reading a buffer at fractional positions: the sinc resampler behind
// ResampleToLength, and RenderResampled, the framework's sample playback
// (cubic interpolation at any rate, with gain, pan and width and an
// envelope over the source positions).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "audio/ZSincKernel.h"
#include "dsp/ZProducts.h"
#include "dsp/ZScaling.h"
#include "dsp/ZSincInterpolation.h"
#include "dsp/ZStereo.h"
#include "dsp/ZTableRamps.h"
#include "envelope/ZCompiledEnvelope.h"
#include "platform/perf/VectorOps.h"

namespace {

// Also the capacity of the stack buffers in RenderResampledBlock, so no call to it may ask for
// more samples than this.
constexpr int32_t kBlock = 1024;
// A sinc block: the history, the block and the look-ahead the last sample needs.
constexpr int32_t kSincWindow = kSincHalfWidth + kBlock + kSincHalfWidth + 1;

// One channel: rendered x gain, or x the envelope when there is one.
void WriteChannel(float* out, const float* rendered, int32_t n, float gain, const float* envelope, bool add) {
    // With an envelope the gain argument is ignored: the caller has already multiplied it into the
    // envelope.
    if (envelope) {
        if (add)
            platform::VectorAddProductF(rendered, envelope, out, n);
        else
            platform::VectorMulF(rendered, envelope, out, n);
    } else if (add) {
        AddScaledF(out, rendered, n, gain);
    } else {
        platform::VectorMulScalarF(rendered, gain, out, n);
    }
}

// How many samples fit before the source runs out: decided in double.
int32_t RenderableCount(int32_t count, int32_t sourceLength, double position, double step) {
    // With 10 source samples, position 0 and step 2 this is 9 / 2 = 4.5, so 4 samples are
    // rendered, at 0, 2, 4 and 6. A tiny step can give a quotient beyond int32_t, so it is
    // compared with count before any cast. An empty source gives a negative quotient and so 0.
    const double fit = (sourceLength - 1 - position) / step;
    if (fit >= (double)count) return count;
    return fit >= 1 ? (int32_t)fit : 0;
}

} // namespace

void ZAudioSamples::ZeroRange(int32_t start, int32_t count) {
    if (count <= 0) return;
    for (int32_t c = 0; c < StoredChannels(); ++c)
        platform::VectorZeroF(Channels[c] + start, count);
}

// Returns the source position that follows the last rendered sample, so a caller can pass it back
// in to continue with the next range.
double ZAudioSamples::RenderResampled(int32_t start, int32_t count, const ZAudioSamples& source,
                                      double position, double step, float gain, float pan, float width,
                                      ZCompiledEnvelope* envelope, bool add) {
    if (count <= 0) return position;
    // No step that is not a positive number reaches a quotient or a conversion.
    if (!(step > 0) || !std::isfinite(step)) {
        // In replacing mode the range must not keep its old contents, so it becomes silence; in
        // adding mode nothing is added.
        if (!add) ZeroRange(start, count);
        return position;
    }
    // 2500 samples are rendered as 1024, 1024 and 452. Each block starts at the position the
    // previous one returned; once the source has run out, the later blocks find nothing to render
    // and only clear their range when not adding.
    while (count > kBlock) {
        position =
            RenderResampledBlock(start, kBlock, source, position, step, gain, pan, width, envelope, add);
        start += kBlock;
        count -= kBlock;
    }
    return RenderResampledBlock(start, count, source, position, step, gain, pan, width, envelope, add);
}

// Relies on RenderResampled for its preconditions: count is 1 to kBlock and step is positive and
// finite.
double ZAudioSamples::RenderResampledBlock(int32_t start, int32_t count, const ZAudioSamples& source,
                                           double position, double step, float gain, float pan, float width,
                                           ZCompiledEnvelope* envelope, bool add) {
    if (position < 0) {
        // Output samples that fall before the source starts. Position -2.5 with step 1 gives 3
        // silent samples and goes on at 0.5.
        const double before = std::ceil(-position / step);
        const int32_t m = before < (double)count ? (int32_t)before : count;
        if (!add) ZeroRange(start, m);
        position += m * step;
        // The whole block lies before the source; the advanced position lets the next block go on
        // with the lead-in.
        if (m == count) return position;
        start += m;
        count -= m;
        // Rounding in m * step can leave the position a hair below zero, which would read before
        // the first sample.
        if (position < 0) position = 0;
    }
    // A source without channels must give n = 0: the modulo by inputs further down would otherwise
    // divide by zero.
    const int32_t n = source.StoredChannels() > 0 ? RenderableCount(count, source.Length, position, step) : 0;
    float gains[kBlock];
    const float* envelopeGains = nullptr;
    if (envelope && n > 0) {
        envelope->MoveBackTo(position);
        envelope->RenderF(gains, position, step, n);
        platform::VectorMulScalarInPlaceF(gain, gains, n);
        envelopeGains = gains;
        // The gain is now part of the envelope values. StereoPanWidthF receives both, so leaving
        // the gain as it was would apply it twice.
        gain = 1;
    }
    const int32_t outputs = StoredChannels();
    const int32_t inputs = source.StoredChannels();
    float rendered[2][kBlock];
    // For a stereo target, a mono source is interpolated once and used for both sides; of a source
    // with more than two channels only the first two are heard.
    const int32_t needed = outputs == 2 ? (inputs >= 2 ? 2 : 1) : (outputs < inputs ? outputs : inputs);
    if (n > 0) {
        // Neighbouring floats near 1 are about 6e-8 apart, so in effect only a width of exactly 1
        // counts as neutral.
        const bool panned = std::fabs(pan) >= 1e-10f || std::fabs(width - 1) >= 1e-10f;
        for (int32_t c = 0; c < (outputs == 2 ? needed : 0); ++c)
            InterpolateTableCubicBlock(rendered[c], n, source.Channel(c), source.Length - 2, position, step);
        if (outputs == 2) {
            float* left = Channels[0] + start;
            float* right = Channels[1] + start;
            // For a mono source this is rendered[0] again, so both sides read the same samples.
            const float* second = rendered[needed - 1];
            if (panned)
                StereoPanWidthF(left, right, rendered[0], second, n, gain, pan, needed == 1 ? 0.0f : width,
                                add ? 1 : 0, envelopeGains);
            else if (needed == 2) {
                WriteChannel(left, rendered[0], n, gain, envelopeGains, add);
                WriteChannel(right, rendered[1], n, gain, envelopeGains, add);
            } else if (envelopeGains) {
                (add ? AccumulateProductToTwoF : MultiplyToTwoF)(left, right, rendered[0], envelopeGains, n);
            } else {
                (add ? AccumulateScaledToTwoF : ScaleToTwoF)(left, right, rendered[0], n, gain);
            }
        } else {
            // Targets that are not stereo ignore pan and width. Source channels repeat in turn:
            // four outputs from two inputs take 0, 1, 0, 1, and a mono target takes channel 0
            // alone without mixing the others in.
            for (int32_t c = 0; c < outputs; ++c) {
                InterpolateTableCubicBlock(rendered[0], n, source.Channel(c % inputs), source.Length - 2,
                                           position, step);
                WriteChannel(Channels[c] + start, rendered[0], n, gain, envelopeGains, add);
            }
        }
    }
    if (!add && n < count) ZeroRange(start + n, count - n);
    // Advances by the n samples rendered, not by count. In the example of 10 source samples with
    // step 2, a count of 6 renders 4, clears 2 and returns 8.
    return n * step + position;
}

void ZAudioSamples::ResampleSinc(ZAudioSamples& target, double ratio) const {
    const int32_t channels = std::min(StoredChannels(), target.StoredChannels());
    if (channels <= 0 || Length <= 0 || target.Length <= 0) return;
    // Every channel is read at the same positions: the kernel weights of a
    // position are formed once for all of them.
    std::vector<float> windows((size_t)channels * kSincWindow, 0.0f);
    std::vector<const float*> windowStarts((size_t)channels);
    for (int32_t c = 0; c < channels; ++c)
        windowStarts[c] = windows.data() + (size_t)c * kSincWindow;
    // pos and index live outside the block loop because the output positions run on across block
    // borders; only the windows and run.first change per block.
    ZSincRun run;
    run.rows = SincPhaseRows();
    run.windows = windowStarts.data();
    run.outputs = target.Channels.Data();
    run.channels = channels;
    run.ratio = ratio;
    double pos = 0;
    int32_t index = 0;
    for (int32_t blockStart = 0; blockStart < Length && index < target.Length; blockStart += kBlock) {
        const int32_t remaining = Length - blockStart;
        // Reads past the block into the look-ahead, which the next block copies again as its own
        // samples. Near the end of the source the rest of the window is zeroed, so no samples of
        // an earlier block remain there.
        const int32_t take = std::min(remaining, kSincWindow - kSincHalfWidth);
        for (int32_t c = 0; c < channels; ++c) {
            float* window = windows.data() + (size_t)c * kSincWindow;
            std::memcpy(window + kSincHalfWidth, Channels[c] + blockStart, sizeof(float) * (size_t)take);
            std::memset(window + kSincHalfWidth + take, 0,
                        sizeof(float) * (size_t)(kSincWindow - kSincHalfWidth - take));
        }
        run.first = blockStart;
        index =
            SincInterpolateRunF(&run, &pos, blockStart + std::min(remaining, kBlock), index, target.Length);
        for (int32_t c = 0; c < channels; ++c) {
            float* window = windows.data() + (size_t)c * kSincWindow;
            // The last kSincHalfWidth samples of this block become the history of the next; the
            // first block has the zeros the vector was filled with. The two ranges must not
            // overlap, so kSincHalfWidth may not exceed kBlock.
            std::memcpy(window, window + kBlock, sizeof(float) * kSincHalfWidth);
        }
    }
}

void ZAudioSamples::ResampleToLength(int32_t newLength, bool useSinc, bool scaleAmplitude) {
    if (newLength < 0) newLength = 0;
    if (newLength == Length) return;
    // Source samples per output sample: going from 48000 to 24000 samples gives 2, which is also
    // the gain when the amplitude is scaled.
    const double ratio = (double)Length / newLength;
    const float gain = scaleAmplitude ? (float)ratio : 1.0f;
    // Rendered into a separate buffer, since the resamplers read this object's samples until the
    // last output is written.
    ZAudioSamples target;
    target.SetFormat(ChannelCount, SampleRate, newLength, false);
    if (useSinc) {
        ResampleSinc(target, ratio);
        if (scaleAmplitude) target.ApplyGain(gain, 0, newLength - 1);
    } else {
        target.RenderResampled(0, newLength, *this, 0, ratio, gain, 0, 1, nullptr, false);
    }
    AttachRange(target, kNoSampleLimit, 0);
    target.Detach();
    SetFlag(kBorrowed, false);
}
