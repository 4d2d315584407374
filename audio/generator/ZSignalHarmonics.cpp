// Harmonics mode: synthesis of the cycle from 256 harmonics by one inverse
// FFT, the seeded harmonics generator with its post-processing, its
// randomisation, and the analysis of a wave into harmonics.

#include <cmath>
#include <cstring>

#include "audio/generator/ZSignalGenerator.h"
#include "audio/generator/ZSignalWork.h"
#include "base/ZRandom.h"

namespace zgen_harmonics {

constexpr int32_t N = kSignalLength;
constexpr int32_t H = ZHarmonics::kCount;
constexpr double kTwoPi = 6.283185307179586;

// The generation's own 64-bit generator, so a seed always gives the same
// harmonics whatever else draws from the shared one.
class HarmonicsRandom {
public:
    // The product wraps modulo 2^64. Seed 0 gives state 0, which still works because Next adds its
    // constant before the first value is returned.
    explicit HarmonicsRandom(int64_t seed) {
        const auto s = (uint64_t)seed;
        state_ = s * (s + 1) * 0xABCDEF12ull;
    }
    // The values depend on the number and order of calls, so one draw added or removed anywhere
    // shifts all later ones and changes what a stored seed produces.
    double Next() {
        state_ = state_ * 214013ull + 2531011ull;
        if (state_ == ~0ull) return 0;
        return (double)state_ * 0x1p-64;
    }

private:
    uint64_t state_;
};

// Consonance of a harmonic's pitch by its semitone modulo 12.
constexpr double kConsonance[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

// The factor is 12 / ln 2, so y is the distance from the fundamental in semitones, and w drops
// with the square of the detuning. For h = 3, y = 19.02, k = 19, table entry 7 is 0.8 and w is
// about 0.798. Harmonicity then shapes w: 1 gives w^5, 0.5 gives w, 0 gives 1 for every harmonic,
// -0.5 gives 1 - w and -1 gives (1 - w)^5, with neighbouring branches meeting at those values.
double Consonance(int32_t h, double harmonicity) {
    const double y = std::log((double)h) * 17.312340490667559;
    const double k = std::nearbyint(y);
    const double d = 2 * (y - k);
    const double w = std::fmax(kConsonance[(int64_t)k % 12] - d * d, 0.0);
    if (harmonicity >= 0.5) return std::pow(w, 8 * harmonicity - 3);
    if (harmonicity >= 0) return w * 2 * harmonicity + 1 - 2 * harmonicity;
    if (harmonicity > -0.5) return w * 2 * harmonicity + 1;
    return std::pow(1 - w, -3 - 8 * harmonicity);
}

double Clamp(double v, double lo, double hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The five post steps in order; returns whether any ran.
bool PostProcess(float* m, const ZHarmonics& r, HarmonicsRandom& random) {
    bool any = false;
    // The exponent runs from 1/4 at Sharpen -1 to 4 at 1: a magnitude of 0.5 becomes about 0.84 or
    // 0.0625.
    if (std::fabs(r.Sharpen) >= 1e-10) {
        const double e = std::pow(2.0, 2 * r.Sharpen);
        for (int32_t i = 0; i < H; ++i)
            m[i] = (float)std::pow((double)m[i], e);
        any = true;
    }
    // The loop starts at 1, so the fundamental gets no noise. The draws continue the seeded stream
    // of GenerateHarmonics, which makes the noise repeatable too.
    if (r.Noise > 1e-5) {
        for (int32_t i = 1; i < H; ++i)
            m[i] = (float)Clamp(m[i] + (2 * random.Next() - 1) * r.Noise, 0, 1);
        any = true;
    }
    // Below 0.9 t a magnitude is cut to 0; from there to t a ramp of slope 10 climbs back to t, so
    // there is no jump at t. With Clean 0.5, 0.47 becomes 0.2 and 0.5 stays.
    if (r.Clean > 1e-5) {
        const double t = r.Clean, lo = 0.9 * t;
        for (int32_t i = 0; i < H; ++i) {
            if (m[i] < lo)
                m[i] = 0;
            else if (m[i] < t)
                m[i] = (float)((m[i] - lo) * 9.99999809);
        }
        any = true;
    }
    // Two straight lines through (0, 0), (k, 1 - k) and (1, 1) lift low magnitudes. Compress 0.5
    // gives k = 0.2505, which maps to 0.7495. The factor 0.499 leaves k at 0.001 for Compress 1,
    // so the division by k still works.
    if (r.Compress > 1e-5) {
        const double k = 0.5 - 0.499 * r.Compress;
        for (int32_t i = 0; i < H; ++i)
            m[i] = (float)(m[i] < k ? m[i] * (1 - k) / k : (m[i] - k) * k / (1 - k) + (1 - k));
        any = true;
    }
    if (r.Harmonize > 1e-5) {
        // Each of the lower 128 harmonics feeds its octaves; the harmonic
        // number doubles from 2(i + 1), and the write past 128 is the last.
        for (int32_t i = 127; i >= 0; --i) {
            // Writes go only to indices above i, which the descending loop has already passed, so
            // each harmonic feeds on its value from before this step. With Harmonize 0.5 and m[0]
            // = 1, harmonics 2, 4 and 8 gain 0.5, 0.25 and 0.125.
            double v = m[i];
            for (int32_t number = 2 * (i + 1); v >= 1e-5; number *= 2) {
                v *= r.Harmonize;
                m[number - 1] = (float)(m[number - 1] + v);
                if (number > 128) break;
            }
        }
        any = true;
    }
    if (any) {
        for (int32_t i = 0; i < H; ++i)
            m[i] = (float)Clamp(m[i], 0, 1);
    }
    return any;
}

// U and V of one step of the shared generator.
struct Draw {
    // The factors are 1 / (2^32 - 1) and twice that, so the all-ones word would give exactly 1.
    // Mapping it to the low end keeps U in 0..1 and V in -1..1 with the upper end excluded.
    uint32_t n;
    double U() const { return n == 0xFFFFFFFFu ? 0.0 : n * 2.3283064370807974e-10; }
    double V() const { return n == 0xFFFFFFFFu ? -1.0 : n * 4.6566128741615948e-10 - 1; }
};

Draw NextDraw() {
    return Draw{NextRandom()};
}

} // namespace zgen_harmonics

namespace zh = zgen_harmonics;

// Bin h sits at output[2h] (real) and output[2h + 1] (imaginary); bin 0 stays zero, so the wave
// has no constant part. The coefficients add up to m^2 sin(angle of the sample + phase): phase 0
// is a sine, and a magnitude of 0.5 sounds at amplitude 0.25.
void ZSignalGenerator::RenderHarmonics(float* output, const ZHarmonics& harmonics) {
    ZFFT& fft = SignalFFT();
    std::memset(output, 0, sizeof(float) * zh::N);
    const int32_t count = harmonicsSample.count < 1       ? 1
                          : harmonicsSample.count > zh::H ? zh::H
                                                          : harmonicsSample.count;
    // The unscaled inverse turns bin h (with its mirror) into
    // 2 (Re cos - Im sin) of the angle, hence the halves.
    for (int32_t h = 1; h <= count; ++h) {
        const double m = harmonics.magnitude[h - 1];
        const double a = 0.5 * m * m, angle = zh::kTwoPi * harmonics.phase[h - 1];
        output[2 * h] = (float)(a * std::sin(angle));
        output[2 * h + 1] = (float)(-a * std::cos(angle));
    }
    {
        ZFFTWork work(fft);
        fft.Inverse(output, output, work.Data());
    }
    // An inverse that divides by 8192 itself is scaled back here, because the halves above assume
    // the unscaled one.
    if (fft.NormalizesInverse()) {
        for (int32_t i = 0; i < zh::N; ++i)
            output[i] *= (float)zh::N;
    }
    float peak = 0;
    for (int32_t i = 0; i < zh::N; ++i)
        peak = std::fmax(peak, std::fabs(output[i]));
    // With normalize the peak becomes 1, and a wave at or below 1e-10 is left alone. Without it,
    // peaks above 1/4096 also become 1, while quieter ones get the fixed gain 4096: 0.0001 becomes
    // 0.4096.
    float gain = 1;
    if (normalize) {
        if (peak > 1e-10f) gain = 1 / peak;
    } else {
        gain = peak * 4096 > 1 ? 1 / peak : 4096.0f;
    }
    if (gain != 1) {
        for (int32_t i = 0; i < zh::N; ++i)
            output[i] *= gain;
    }
    if (invert) {
        for (int32_t i = 0; i < zh::N; ++i)
            output[i] = -output[i];
    }
}

// RenderTable calls this while holding the same lockPointer, so a lock set there must let its
// holder enter again.
void ZSignalGenerator::GenerateHarmonics(ZHarmonics& r) {
    AcquireOptionalLock guard(lockPointer);
    // g is the share of the generated harmonics, 1 - g that of the analysed sample. Without a
    // sample g is 1 and the old contents of the record drop out; SampleRatio 1 gives g = 0 and
    // skips the generation.
    double g = 1;
    if (harmonicsSample.sampleAvailable) {
        std::memcpy(r.magnitude, harmonicsSample.sampleMagnitude, sizeof r.magnitude);
        std::memcpy(r.phase, harmonicsSample.samplePhase, sizeof r.phase);
        g = 1 - r.SampleRatio;
    }
    zh::HarmonicsRandom random(harmonicsSample.seed);
    if (std::fabs(g) >= 1e-10) {
        float tmp[zh::H];
        // F sets how many harmonics fall silent. Fullness 1 gives F = 0 and keeps the plain draw;
        // Fullness 0 gives F = 1, where a draw below about 0.83 clamps to 0.
        const double F = std::pow(1 - r.Fullness, 10);
        tmp[0] = (float)(r.FundamentalMinimum + (1 - r.FundamentalMinimum) * random.Next());
        r.phase[0] = (float)(r.phase[0] * (1 - g));
        for (int32_t h = 2; h <= zh::H; ++h) {
            // Each harmonic takes two draws, phase first and magnitude second. Swapping them would
            // change the result of every stored seed.
            const double up = random.Next();
            r.phase[h - 1] = (float)(r.phase[h - 1] * (1 - g) + up * g);
            const double P = zh::Consonance(h, r.Harmonicity);
            const double rv = zh::Clamp(random.Next() * (1 + 1200 * F) - 1000 * F, 0, 1);
            // x runs from 1/256 to 255/256. A negative Slope fades the upper harmonics, a positive
            // one the lower: Slope -0.5 gives e = 2.5, so harmonic 129 (x = 0.5) is scaled by
            // 0.177.
            const double x = (h - 1) / 256.0, e = 10 * r.Slope * r.Slope;
            const double S = r.Slope >= 0 ? std::pow(x, e) : std::pow(1 - x, e);
            tmp[h - 1] = (float)(S * rv * P);
        }
        if (std::fabs(g - 1) >= 1e-10) {
            for (int32_t i = 0; i < zh::H; ++i)
                r.magnitude[i] = (float)(r.magnitude[i] * (1 - g) + tmp[i] * g);
        } else {
            std::memcpy(r.magnitude, tmp, sizeof tmp);
        }
    }
    // The largest magnitude is brought to 1 before the post steps, whose thresholds are meant for
    // 0..1. A silent record is not divided.
    float largest = 0;
    for (float m : r.magnitude)
        largest = std::fmax(largest, m);
    if (largest > 1e-10f) {
        for (float& m : r.magnitude)
            m /= largest;
    }
    zh::PostProcess(r.magnitude, r, random);
}

// Changes only the target parameters and, at full amount, the seed; the caller still has to
// generate and commit.
void ZSignalGenerator::RandomizeHarmonicsGenerator(double amount) {
    ZHarmonics& r = targetHarmonics;
    if (amount >= 0.9999999999) {
        // The square root favours high values and the square below low ones: a draw of 0.25 gives
        // Harmonicity 0, a draw of 0.5 gives Slope -0.5.
        r.Harmonicity = 2 * std::sqrt(zh::NextDraw().U()) - 1;
        const double slope = zh::NextDraw().U();
        r.Slope = 2 * slope * slope - 1;
        r.Fullness = zh::NextDraw().U();
        r.FundamentalMinimum = std::sqrt(zh::NextDraw().U());
        const uint32_t seed = NextRandom();
        harmonicsSample.seed = seed == 0xFFFFFFFFu ? 0 : (int64_t)seed;
        r.Sharpen = zh::NextDraw().U() > 0.5 ? -1.0 : zh::NextDraw().V();
        double* rest[5] = {&r.Noise, &r.Clean, &r.Compress, &r.Harmonize, &r.SampleRatio};
        // The first draw switches the parameter off half the time; only otherwise does a second
        // draw give its value.
        for (double* value : rest)
            *value = zh::NextDraw().U() > 0.5 ? 0.0 : zh::NextDraw().U();
        return;
    }
    struct Move {
        double* value;
        double lo;
    };
    const Move moves[10] = {
        {&r.Harmonicity, -1}, {&r.Slope, -1},     {&r.Fullness, 0}, {&r.FundamentalMinimum, 0},
        {&r.Sharpen, -1},     {&r.Noise, 0},      {&r.Clean, 0},    {&r.Compress, 0},
        {&r.Harmonize, 0},    {&r.SampleRatio, 0}};
    // Each value moves by at most amount either way and stays within lo..1: Noise 0.1 with amount
    // 0.5 and V = -0.6 would reach -0.2 and becomes 0. The seed is kept.
    for (const Move& move : moves)
        *move.value = zh::Clamp(*move.value + zh::NextDraw().V() * amount, move.lo, 1);
}

// The spectrum goes into its own block, so wave stays intact even when it is the generator's own
// table; only the render at the end overwrites that.
void ZSignalGenerator::AnalyzeTable(const float* wave, float* magnitudesOut, float* phasesOut) {
    ZSignalScratch spectrumBlock(zh::N);
    float* spectrum = spectrumBlock.Data();
    {
        AcquireOptionalLock guard(lockPointer);
        ZFFT& fft = SignalFFT();
        ZFFTWork work(fft);
        fft.Forward(wave, spectrum, work.Data());
    }
    double magnitude[zh::H], phase[zh::H];
    double lo = INFINITY, hi = -INFINITY;
    for (int32_t k = 1; k <= zh::H; ++k) {
        const double re = spectrum[2 * k], im = spectrum[2 * k + 1];
        magnitude[k - 1] = std::sqrt(re * re + im * im);
        phase[k - 1] = std::atan2(im, re);
        lo = std::fmin(lo, magnitude[k - 1]);
        hi = std::fmax(hi, magnitude[k - 1]);
    }
    for (int32_t i = 0; i < zh::H; ++i) {
        double m = magnitude[i];
        // Normalised, the weakest of the 256 bins maps to 0 and the strongest to 1. Otherwise
        // 4096, the bin size of a full-scale sine over 8192 samples, maps to 1.
        if (normalize) {
            if (hi - lo >= 1e-10) m = (m - lo) / (hi - lo);
        } else {
            m = zh::Clamp(m / 4096, 0, 1);
        }
        // The record stores roots because RenderHarmonics squares them.
        m = std::sqrt(m);
        // A quarter turn converts the cosine phase of atan2 to the sine phase of RenderHarmonics,
        // and a whole extra turn keeps fmod's argument positive. A pure sine has -pi/2 and lands
        // on 0 or just below 1, hence the snap to 0 on the next line.
        double p = std::fmod(phase[i] + 2.5 * M_PI, zh::kTwoPi) / zh::kTwoPi;
        if (p >= 0.99999 || m <= 0.001) p = 0;
        magnitudesOut[i] = (float)m;
        phasesOut[i] = (float)p;
    }
    mode = kModeHarmonics;
    // All 256 harmonics were analysed; a smaller count would cut the render short.
    harmonicsSample.count = zh::H;
    CommitSettings();
    RenderTable();
}

void ZSignalGenerator::ConvertTableToHarmonics(const float* wave) {
    AnalyzeTable(wave, targetHarmonics.magnitude, targetHarmonics.phase);
    mode = kModeHarmonics;
    CommitSettings();
    RenderTable();
}

void ZSignalGenerator::SwitchToHarmonics() {
    if (mode == kModeNormal) ConvertTableToHarmonics(table);
}

// Parameters must be drawn before the harmonics are generated from them, and both are done on the
// target before the commit. No table is rendered here.
void ZSignalGenerator::PostProcessRandomPreset() {
    if (mode != kModeHarmonics) return;
    RandomizeHarmonicsGenerator(1.0);
    GenerateHarmonics(targetHarmonics);
    CommitSettings();
}
