// The render of a generator's cycle: the shape pipeline of Normal mode, the
// step sequence, and the table with its guard samples and event.

#include <cmath>
#include <cstring>

#include "audio/generator/ZSignalGenerator.h"
#include "audio/generator/ZSignalWork.h"
#include "dsp/ZClamps.h"
#include "dsp/ZIntSigns.h"
#include "dsp/ZScaling.h"
#include "envelope/ZCompiledEnvelope.h"

namespace {

// The length must stay a power of two, because indices are wrapped with & (N - 1).
constexpr int32_t N = kSignalLength;
// A depth from kFull up counts as 1 and one below kAbsent as 0; an operation whose parameter is
// smaller than kSet in size is skipped.
constexpr double kFull = 0.99999, kAbsent = 1e-5, kSet = 1e-10;

// B at the fractional position p, periodically, between floor(p) and the
// next sample. The index comes from p - 8192 floor(p / 8192) in double; a
// position that is not finite reads position 0, so no NaN or infinity ever
// becomes an index.
float ReadPeriodic(const float* b, double p) {
    if (!std::isfinite(p)) return b[0];
    // A position of -0.25 wraps to 8191.75 and reads three quarters of the way from b[8191] to
    // b[0].
    double wrapped = p - N * std::floor(p / N);
    if (!(wrapped >= 0 && wrapped < N)) wrapped = 0; // rounding can land on N
    const auto i = (int32_t)wrapped;
    const auto t = (float)(wrapped - i);
    const float y0 = b[i], y1 = b[(i + 1) & (N - 1)];
    return y0 + (y1 - y0) * t;
}

// out[n] = first[n] (1 - w) + second[n] w with float weights.
void Mix(float* out, const float* first, const float* second, double w) {
    MixTwoF(out, first, second, N, (float)(1 - w), (float)w);
}

// With step 1/8192 the last sample stops one step short of 1, as a repeating cycle needs; with
// 1/8191 it lands on 1.
void RenderEnvelope(float* out, const ZEnvelope& envelope, double step) {
    ZCompiledEnvelope compiled(envelope);
    compiled.RenderF(out, 0, step, N);
}

void Rotate(float* a, const float* b, double phase) {
    // The shift is in whole samples and delays the wave: phase 0.25 puts b[0] at a[2048], and
    // -0.25 becomes a shift of 6144. At a shift of 0 or 8192 a keeps the wave it already holds.
    double k = std::nearbyint(phase * N);
    if (k < 0) k += N;
    if (!(k >= 1 && k <= N - 1)) return;
    const auto shift = (int32_t)k;
    for (int32_t n = 0; n < N; ++n)
        a[n] = b[(n - shift + N) & (N - 1)];
}

// The cubic through (0, 0) and (1, 1) with slope m at both ends.
void Skew(float* a, const float* b, double skew) {
    // Skew runs the slope from 1/3 at -1 to 3 at 1, and 0 gives the identity. The midpoint stays
    // fixed; at skew 1, t = 0.25 reads at 0.4375. Up to slope 3 the curve never turns back.
    const double m = std::pow(3.0, skew);
    const double c3 = 2 * m - 2, c2 = 3 - 3 * m, c1 = m;
    for (int32_t n = 0; n < N; ++n) {
        const double t = n / 8191.0;
        const auto h = (float)(((c3 * t + c2) * t + c1) * t);
        a[n] = ReadPeriodic(b, (double)h * 8191);
    }
}

void FullSkew(float* a, const float* b, double fullSkew) {
    // The wave is read along t^g, or its mirror image for negative values. With g = 2, the middle
    // of the cycle reads position 2047.75 for a positive fullSkew and 6143.25 for a negative one.
    const double g = std::pow(10.0, std::fabs(fullSkew));
    for (int32_t n = 0; n < N; ++n) {
        const double t = n / 8191.0;
        const double p = fullSkew > 0 ? std::pow(t, g) * 8191 : 8191 - std::pow(1 - t, g) * 8191;
        a[n] = ReadPeriodic(b, p);
    }
}

// 4096 source samples resampled into length samples (at least 2): the ends
// kept, the inner samples read linearly at k 4095 / (length - 1).
void ResamplePart(float* out, const float* src, int32_t length) {
    out[0] = src[0];
    const double step = 4095.0 / (length - 1);
    double position = 0;
    for (int32_t k = 1; k < length - 1; ++k) {
        position += step;
        auto i = (int32_t)position;
        // The summed position may round up to 4095; the cap keeps src[i + 1] inside the 4096
        // samples.
        if (i > 4094) i = 4094;
        const auto t = (float)(position - i);
        out[k] = src[i] + (src[i + 1] - src[i]) * t;
    }
    out[length - 1] = src[4095];
}

// Halve is taken within -1..1, so neither part is shorter than two samples.
void Halve(float* a, const float* b, double halve) {
    const double limited = halve < -1 ? -1 : halve > 1 ? 1 : halve;
    // The parts always add up to 8192 samples: halve 0.5 gives h = 2047 and lengths 6143 and 2049.
    // The factor 4094 leaves 2 samples at either extreme, which ResamplePart needs for its
    // division.
    const auto h = (int32_t)(limited * 4094);
    if (h == 0) return;
    ResamplePart(a, b, 4096 + h);
    ResamplePart(a + 4096 + h, b + 4096, 4096 - h);
}

// Adds faster copies of the wave itself, not sines. ApplyWarps calls it only when a harmonic is
// set, so fundamental alone changes nothing.
void AddHarmonics(float* a, const float* b, const ZShapeSettings& s, double fundamental) {
    if (std::fabs(fundamental - 1) >= kSet) {
        for (int32_t n = 0; n < N; ++n)
            a[n] = (float)(a[n] * fundamental);
    }
    for (int32_t i = 0; i < 7; ++i) {
        const double amplitude = s.harmonicAmplitude[i];
        if (!(std::fabs(amplitude) >= kSet)) continue;
        // Slot i holds harmonic i + 2. Reading b at m n runs through it m times per cycle: for m =
        // 3, n = 3000 gives 9000, which wraps to 808.
        const int32_t m = i + 2;
        // fmod keeps the sign, and ReadPeriodic wraps a negative offset.
        const double phase = std::fmod(s.harmonicPhase[i], 1.0);
        const auto weight = (float)amplitude;
        if (std::fabs(phase) < kSet) {
            for (int32_t n = 0; n < N; ++n)
                a[n] += weight * b[(m * n) & (N - 1)];
        } else {
            for (int32_t n = 0; n < N; ++n)
                a[n] += weight * ReadPeriodic(b, phase * N + (double)m * n);
        }
    }
}

bool AnyHarmonic(const ZShapeSettings& s) {
    for (double a : s.harmonicAmplitude) {
        if (std::fabs(a) >= kSet) return true;
    }
    return false;
}

// The curve gives the read position for each sample, so a straight rise roughly reproduces the
// wave. A value of 1 becomes position 8192, which wraps to the first sample.
void Transform(float* a, const float* b, float* c, const ZEnvelope& curve) {
    RenderEnvelope(c, curve, 1.0 / 8191);
    ClampArrayF(c, c, N, 0.0f, 1.0f);
    for (int32_t n = 0; n < N; ++n)
        a[n] = ReadPeriodic(b, (double)c[n] * N);
}

void Normalize(float* out, const float* a) {
    float peak = 0;
    for (int32_t n = 0; n < N; ++n)
        peak = std::fmax(peak, std::fabs(a[n]));
    // The floor of 0.1 limits the gain to 10 and avoids dividing by zero: a peak of 0.05 rises to
    // 0.5, and silence stays silent.
    const float divisor = std::fmax(peak, 0.1f);
    for (int32_t n = 0; n < N; ++n)
        out[n] = a[n] / divisor;
}

void Post(float* out, const ZShapeSettings& s) {
    // The offset grows with the scale so that postAdd 1 can push a full-range wave to the top:
    // with postScale 2 the lowest sample becomes -2 + 3 = 1.
    MulAddScalarF(out, out, N, (float)s.postScale, (float)((1 + s.postScale) * s.postAdd));
    if (s.postWrap) {
        // Subtracting the nearest multiple of 2 folds the value back into -1..1: 1.3 becomes -0.7.
        for (int32_t n = 0; n < N; ++n)
            out[n] = out[n] - 2 * std::nearbyint(out[n] / 2);
    } else {
        ClampArrayF(out, out, N, -1.0f, 1.0f);
    }
}

} // namespace

void ZSignalGenerator::RenderSteps(float* output, const ZShapeSettings& settings, double depth) {
    const int32_t count = sources.stepCount < 1 ? 1 : sources.stepCount > 32 ? 32 : sources.stepCount;
    int32_t start = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Truncated boundaries spread the remainder, and the last one is exactly 8192, so no
        // sample is left unwritten. Three steps end at 2730, 5461 and 8192.
        const auto end = (int32_t)((i + 1) * 8192.0 / count);
        const int32_t length = end - start;
        const double v = settings.stepValue[i] * depth;
        const int32_t shape = sources.stepShapes[i];
        float* out = output + start;
        // Shape 0 and numbers outside the table range give a flat step.
        if (shape <= 0 || shape >= kStepShapeCount) {
            for (int32_t j = 0; j < length; ++j)
                out[j] = (float)v;
        } else {
            const float* s = StepShapeTable(shape);
            for (int32_t j = 0; j < length; ++j) {
                const float step = s[(j * 1024) / length];
                // With stepBaseLowest a table value of 0 means -1, otherwise 0; a table value of 1
                // means v either way. For v = 0.5 a table value of 0.5 gives -0.25 or 0.25.
                out[j] = sources.stepBaseLowest ? (float)(step * (v + 1)) - 1.0f : (float)(step * v);
            }
        }
        start = end;
    }
}

void ZSignalGenerator::RenderShape(float* output, ZShapeSettings& settings) {
    // 1: the position, written back.
    double q = std::isnan(settings.position) ? 15.0 : std::fmin(settings.position, 15.0);
    if (q < 0) q = 0;
    settings.position = q;
    // lower stops at 14 so that lower + 1 is still a shape. Position 3.25 mixes shapes 3 and 4
    // with weight 0.25; position 15 is shape 14 with fraction 1.
    const int32_t lower = q >= 15 ? 14 : (int32_t)q;
    const double fraction = q >= 15 ? 1.0 : q - lower;
    shapeFraction = fraction;
    // 2 to 4: the mix of shapes, envelope, steps and custom sample.
    if (!sources.customLoaded) settings.customDepth = 0;
    const double e = settings.envelopeDepth, s = settings.stepDepth, c = settings.customDepth;
    ZSignalScratch blockA(N), blockB(N), blockC(N);
    float* A = blockA.Data();
    float* B = blockB.Data();
    float* C = blockC.Data();
    // A full custom sample hides everything beneath it, so nothing else is rendered.
    if (c >= kFull) {
        std::memcpy(A, sources.customTable, sizeof(float) * N);
    } else {
        if (s >= kAbsent) RenderSteps(C, settings, s);
        if (s >= kFull && c < kAbsent) {
            std::memcpy(A, C, sizeof(float) * N);
        } else if (e >= kFull && s < kAbsent && c < kAbsent) {
            RenderEnvelope(A, sources.shapeEnvelope, 1.0 / N);
        } else {
            // Shapes are skipped when a full envelope or full steps will cover them; the zeros
            // only give the later Mix defined input.
            if (e < kFull && s < kFull)
                Mix(A, SignalShapeTable(lower), SignalShapeTable(lower + 1), fraction);
            else
                std::memset(A, 0, sizeof(float) * N);
            // Envelope, steps and custom sample are laid over each other in this order, each
            // fading what lies below. With all three depths at 0.5 the weights are 0.125 shapes,
            // 0.125 envelope, 0.25 steps and 0.5 custom sample.
            if (e >= kAbsent && s < kFull) {
                RenderEnvelope(B, sources.shapeEnvelope, 1.0 / N);
                Mix(A, A, B, e >= kFull ? 1.0 : e);
            }
            if (s >= kAbsent) Mix(A, A, C, s >= kFull ? 1.0 : s);
            if (c >= kAbsent && c < kFull) Mix(A, A, sources.customTable, c);
        }
    }
    // The mix is complete in A by now, so B and C are free as work space.
    ApplyWarps(A, B, C, settings);
    // 11 to 15: smoothing, normalisation, amplitude transform, post, invert.
    if (settings.smoothness > kSet) {
        // The smoother is shared by all renders of this generator, and RenderPreview arrives here
        // without the generator's lock, so it has a lock of its own.
        AcquireLock guard(smootherLock);
        const double w = settings.smoothness * 256;
        smoother.Setup(w < 1 ? 1 : w > 256 ? 256 : w, 0);
        smoother.Apply(A, A, N, true);
    }
    if (normalize)
        Normalize(output, A);
    else
        std::memcpy(output, A, sizeof(float) * N);
    if (sources.amplitudeTransformEnable) {
        ZCompiledEnvelope curve(sources.amplitudeTransformCurve);
        curve.MapF(output, output, N);
    }
    if (settings.postEnable) Post(output, settings);
    // Flips only the sign bit of each float. Done last, so the amplitude curve and the post step
    // work on the uninverted wave.
    if (invert) ToggleSignBitI32(reinterpret_cast<int32_t*>(output), N);
}

// Steps 5 to 10: each reads a copy of the wave taken at its start.
void ZSignalGenerator::ApplyWarps(float* A, float* B, float* C, const ZShapeSettings& settings) {
    // The order is part of the sound: each operation works on the result of the one before. The
    // copy into B is needed because the operations read positions that A may already have
    // overwritten.
    const size_t bytes = sizeof(float) * N;
    if (std::fabs(settings.phase) >= kSet) {
        std::memcpy(B, A, bytes);
        Rotate(A, B, settings.phase);
    }
    if (std::fabs(settings.skew) >= kSet) {
        std::memcpy(B, A, bytes);
        Skew(A, B, settings.skew);
    }
    if (std::fabs(settings.fullSkew) >= kSet) {
        std::memcpy(B, A, bytes);
        FullSkew(A, B, settings.fullSkew);
    }
    if (std::fabs(settings.halve) >= kSet) {
        std::memcpy(B, A, bytes);
        Halve(A, B, settings.halve);
    }
    if (AnyHarmonic(settings)) {
        std::memcpy(B, A, bytes);
        AddHarmonics(A, B, settings, sources.fundamental);
    }
    if (sources.transformEnable) {
        std::memcpy(B, A, bytes);
        Transform(A, B, C, sources.transformCurve);
    }
}

// A render writes only the 8192 samples, so the neighbours must be set again after each one. With
// interpolate10 they continue the cycle periodically; otherwise they repeat the nearest edge
// sample. The table must start at least one float into tableStorage.
void ZSignalGenerator::SetGuardSamples() {
    float* t = table;
    if (interpolate10) {
        t[-1] = t[N - 1];
        t[N] = t[0];
        t[N + 1] = t[1];
    } else {
        t[-1] = t[0];
        t[N] = t[N - 1];
        t[N + 1] = t[N - 1];
    }
}

void ZSignalGenerator::PostTableRendered() {
    ZSignalGeneratorEventArgs args;
    args.sender = this;
    TableRenderedEvent().Post(&ZPendingEventQueue::Global(), args);
}

// A mode other than the two leaves the samples as they are, but still sets the guard samples and
// posts the event. The event is queued while the lock is held.
void ZSignalGenerator::RenderTable() {
    AcquireOptionalLock guard(lockPointer);
    if (mode == kModeNormal) {
        harmonicsDirty = false;
        RenderShape(table, current);
    } else if (mode == kModeHarmonics) {
        if (harmonicsDirty) {
            harmonicsDirty = false;
            GenerateHarmonics(currentHarmonics);
        }
        RenderHarmonics(table, currentHarmonics);
    }
    SetGuardSamples();
    // The two scales always multiply to 8192: factors 1 and 2 give 2 and 4096.
    phaseScale[0] = phaseFactors[1] / phaseFactors[0];
    phaseScale[1] = 8192 * phaseFactors[0] / phaseFactors[1];
    PostTableRendered();
}

void ZSignalGenerator::RenderPreview(float* output) {
    if (mode == kModeNormal) {
        RenderShape(output, target);
    } else if (mode == kModeHarmonics) {
        // The flag is shared with RenderTable. Once a preview has cleared it, the new harmonics
        // exist only in targetHarmonics and reach the current record through CommitSettings.
        if (harmonicsDirty) {
            harmonicsDirty = false;
            GenerateHarmonics(targetHarmonics);
        }
        RenderHarmonics(output, targetHarmonics);
    }
}
