// The oscillator's live road: RenderOscillatorBlock of type 0 (the plain
// wavetable oscillator), linear and cubic, over blocks of 64 to 4,096
// samples of a sine table, with its kernels bound to the generic and to the
// AVX2 bodies, beside a plain scalar wavetable oscillator built with the
// project's flags (a double phase, floor, then the same interpolation).
// Targets: AVX2 at least 3x the generic body and at least 2x the plain loop.
//
// The exponential and fast periodic kernels (same program), on 4,096
// elements (cache-resident): the AVX2 body of the fast periodic sine against
// a loop of sinf(2 pi x) (target 8); the AVX2 bodies of the complex
// exponential and the spectral tilt against their generic bodies, which call
// the maths library per element (target 4); the complex exponential's AVX2
// block step against the same work done with SLEEF's AVX2 sincosf of 3.5 ulp
// and its expf (SLEEF has that one at 1 ulp only), the peer (target 0.8).
// The phase-bend types' rows come from bench/PhaseBendRows.h. Every time is
// the best of the repetitions, run interleaved.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "bench/BestTimeReporter.h"
#include "bench/PhaseBendRows.h"
#include "dsp/ZExponentials.h"
#include "dsp/ZFastPeriodicArrays.h"
#include "dsp/oscillators/ZOscillatorBlock.h"

// SLEEF's header declares its AVX2 functions only to units built for AVX2;
// here only the peer below is. The pair has the layout of SLEEF's own.
struct SleefPairF8 {
    __m256 x, y;
};
extern "C" {
SleefPairF8 Sleef_sincosf8_u35avx2(__m256);
__m256 Sleef_expf8_u10avx2(__m256);
}

namespace {

const int32_t kCounts[] = {64, 256, 1024, 4096};
// 440 Hz: some 75 table entries a sample. The slow rows (a 2 Hz modulator,
// about a third of an entry a sample) are printed for reference: there the
// AVX2 body reads a window of neighbouring samples per block.
constexpr double kStep = 440.0 / 48000;
constexpr double kSlowStep = 2.0 / 48000;

struct Table {
    std::vector<float> storage = std::vector<float>(kWavetableStorage);
    ZOscillatorState state;
    Table() {
        float* t = storage.data() + 1;
        for (int32_t i = 0; i < kWavetableLength; ++i)
            t[i] = (float)std::sin(2 * M_PI * i / kWavetableLength);
        t[-1] = t[kWavetableLength - 1];
        t[kWavetableLength] = t[0];
        t[kWavetableLength + 1] = t[1];
        state.Table = t;
    }
};

const Table& SineTable() {
    static const Table table;
    return table;
}

// The plain oscillator a caller would write without the kernels.
double ScalarOscillator(const float* t, float* out, double phase, double step, int32_t count, bool cubic) {
    for (int32_t i = 0; i < count; ++i) {
        const double x = phase * kWavetableLength;
        const double whole = std::floor(x);
        const int32_t k = (int32_t)whole & (kWavetableLength - 1);
        const float f = (float)(x - whole);
        const float* y = t + k;
        if (cubic) {
            const float c1 = 0.5f * (y[1] - y[-1]);
            const float c2 = y[-1] - 2.5f * y[0] + 2.0f * y[1] - 0.5f * y[2];
            const float c3 = 0.5f * (y[2] - y[-1]) + 1.5f * (y[0] - y[1]);
            out[i] = y[0] + f * (c1 + f * (c2 + f * c3));
        } else {
            out[i] = y[0] + f * (y[1] - y[0]);
        }
        phase += step;
        phase -= std::floor(phase);
    }
    return phase;
}

void BindOscillators(int32_t level) {
    WavetableOscillatorLinearF.BindLevel(level);
    WavetableOscillatorCubicF.BindLevel(level);
}

std::string Name(const char* kind, const char* body, int32_t n) {
    return std::string(kind) + "/" + body + "/" + std::to_string(n);
}

void Register(const char* kind, bool cubic, int32_t n, bool avx2, double step = kStep) {
    auto kernel = [cubic, n, step](int32_t level) {
        return [cubic, n, step, level](benchmark::State& state) {
            BindOscillators(level);
            std::vector<float> out(n);
            double phase = 0.1;
            for (auto _ : state) {
                phase = RenderOscillatorBlock(SineTable().state, 0, out.data(), phase, step, 0, 0, n, cubic);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            }
            state.SetItemsProcessed(state.iterations() * n);
        };
    };
    benchmark::RegisterBenchmark(Name(kind, "generic", n).c_str(), kernel(0))->MinTime(0.05);
    if (avx2) benchmark::RegisterBenchmark(Name(kind, "avx2", n).c_str(), kernel(8))->MinTime(0.05);
    // The body a processor with AVX-512 binds, beside the AVX2 one (no target).
    if (GetCPULevel() > 8 && step == kStep)
        benchmark::RegisterBenchmark(Name(kind, "avx512", n).c_str(), kernel(GetCPULevel()))->MinTime(0.05);
    if (step != kStep) return;
    benchmark::RegisterBenchmark(Name(kind, "scalar", n).c_str(), [cubic, n](benchmark::State& state) {
        std::vector<float> out(n);
        double phase = 0.1;
        for (auto _ : state) {
            phase = ScalarOscillator(SineTable().state.Table, out.data(), phase, kStep, n, cubic);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * n);
    })->MinTime(0.05);
}

constexpr int32_t kCount = 4096;
constexpr int kRepetitions = 5;

struct Data {
    std::vector<float> phases, pairs, magnitudes, out;
    Data() : phases(kCount + 1), pairs(2 * kCount + 1), magnitudes(kCount + 1), out(2 * kCount + 1) {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> phase(-8, 8), re(-20, 20), im(-50, 50), magnitude(0, 1);
        for (float& p : phases)
            p = phase(rng);
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            pairs[i] = re(rng);
            pairs[i + 1] = im(rng);
        }
        for (float& m : magnitudes)
            m = magnitude(rng);
    }
};

// Offset by one element: no body gets aligned data for free.
Data& D() {
    static Data data;
    return data;
}

template <class Body> void Measure(benchmark::State& state, Body body) {
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void SineLoop(benchmark::State& state) {
    Measure(state, [] {
        const float* x = D().phases.data() + 1;
        float* y = D().out.data() + 1;
        for (int32_t i = 0; i < kCount; ++i)
            y[i] = std::sin(6.2831855f * x[i]);
    });
}
void PeriodicGeneric(benchmark::State& state) {
    Measure(state,
            [] { kernels::generic::FastPeriodicArrayF0(D().phases.data() + 1, D().out.data() + 1, kCount); });
}
void PeriodicAvx2(benchmark::State& state) {
    Measure(state,
            [] { kernels::avx2::FastPeriodicArrayF0(D().phases.data() + 1, D().out.data() + 1, kCount); });
}
void PeriodicDoubleAvx2(benchmark::State& state) {
    static std::vector<double> x(D().phases.begin(), D().phases.end());
    Measure(state, [] { kernels::avx2::FastPeriodicArrayD5(x.data() + 1, D().out.data() + 1, kCount); });
}
void ComplexExpGeneric(benchmark::State& state) {
    Measure(state, [] { kernels::generic::ComplexExpF(D().out.data() + 1, D().pairs.data() + 1, kCount); });
}
void ComplexExpAvx2(benchmark::State& state) {
    Measure(state, [] { kernels::avx2::ComplexExpF(D().out.data() + 1, D().pairs.data() + 1, kCount); });
}
void TiltGeneric(benchmark::State& state) {
    Measure(state, [] {
        kernels::generic::SpectralTiltF(D().out.data() + 1, D().magnitudes.data() + 1, kCount, 4.5, 44100);
    });
}
void TiltAvx2(benchmark::State& state) {
    Measure(state, [] {
        kernels::avx2::SpectralTiltF(D().out.data() + 1, D().magnitudes.data() + 1, kCount, 4.5, 44100);
    });
}
void GroupsAvx2(benchmark::State& state) {
    Measure(state, [] {
        int32_t done = 0;
        kernels::avx2::ComplexExpGroupsAVX2(D().out.data() + 1, D().pairs.data() + 1, &done, 2 * kCount);
    });
}

// The peer: the same groups of eight pairs with SLEEF's functions.
__attribute__((target("avx2,fma"))) void SleefGroups(float* dst, const float* src, int32_t floats) {
    for (int32_t i = 0; i + 16 <= floats; i += 16) {
        const __m256 v0 = _mm256_loadu_ps(src + i), v1 = _mm256_loadu_ps(src + i + 8);
        const __m256 a = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 b = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256 e = Sleef_expf8_u10avx2(a);
        const SleefPairF8 sc = Sleef_sincosf8_u35avx2(b);
        const __m256 re = _mm256_mul_ps(sc.y, e), im = _mm256_mul_ps(sc.x, e);
        _mm256_storeu_ps(dst + i, _mm256_unpacklo_ps(re, im));
        _mm256_storeu_ps(dst + i + 8, _mm256_unpackhi_ps(re, im));
    }
}
void GroupsSleef(benchmark::State& state) {
    Measure(state, [] { SleefGroups(D().out.data() + 1, D().pairs.data() + 1, 2 * kCount); });
}

// The exponential and fast periodic rows; the AVX2 ones and SLEEF only on
// processors that have AVX2.
void RegisterExponentials(bool avx2) {
    struct Entry {
        const char* name;
        void (*function)(benchmark::State&);
    };
    const Entry generic[] = {{"SineLoop", SineLoop},
                             {"PeriodicGeneric", PeriodicGeneric},
                             {"ComplexExpGeneric", ComplexExpGeneric},
                             {"TiltGeneric", TiltGeneric}};
    for (const Entry& e : generic)
        benchmark::RegisterBenchmark(e.name, e.function)->Repetitions(kRepetitions);
    if (!avx2) return;
    const Entry wide[] = {{"PeriodicAvx2", PeriodicAvx2},     {"PeriodicDoubleAvx2", PeriodicDoubleAvx2},
                          {"ComplexExpAvx2", ComplexExpAvx2}, {"TiltAvx2", TiltAvx2},
                          {"GroupsAvx2", GroupsAvx2},         {"GroupsSleef", GroupsSleef}};
    for (const Entry& e : wide)
        benchmark::RegisterBenchmark(e.name, e.function)->Repetitions(kRepetitions);
}

void PrintExponentialRatios(const BestTimeReporter& reporter) {
    struct Pair {
        const char* name;
        const char* ours;
        const char* peer;
        const char* target;
    };
    const Pair pairs[] = {
        {"FastPeriodicArrayF0_avx2_vs_sinf_loop_4096", "PeriodicAvx2", "SineLoop", "8"},
        {"ComplexExpF_avx2_vs_generic_4096", "ComplexExpAvx2", "ComplexExpGeneric", "4"},
        {"SpectralTiltF_avx2_vs_generic_4096", "TiltAvx2", "TiltGeneric", "4"},
        {"ComplexExpGroupsAVX2_vs_sleef_4096", "GroupsAvx2", "GroupsSleef", "0.8"},
    };
    for (const Pair& p : pairs) {
        const double ours = reporter.Best(p.ours), peer = reporter.Best(p.peer);
        if (ours <= 0 || peer <= 0) continue;
        std::printf("%s: ours %.2f us, peer %.2f us\n", p.name, ours * 1e6, peer * 1e6);
        std::printf("RATIO %s %.2f (target %s)\n", p.name, peer / ours, p.target);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool avx2 = GetCPULevel() >= 8;
    if (!avx2) std::printf("skipped the AVX2 bodies and SLEEF: processor level %d\n", GetCPULevel());
    for (int32_t n : kCounts) {
        Register("Linear", false, n, avx2);
        Register("Cubic", true, n, avx2);
        Register("LinearSlow", false, n, avx2, kSlowStep);
    }
    RegisterExponentials(avx2);
    phase_bend_rows::Register(SineTable().state, avx2, kRepetitions);
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const char* kind : {"Linear", "Cubic"}) {
        for (int32_t n : kCounts) {
            const double generic = reporter.Best(Name(kind, "generic", n));
            const double wide = reporter.Best(Name(kind, "avx2", n));
            const double scalar = reporter.Best(Name(kind, "scalar", n));
            if (wide <= 0) continue;
            if (generic > 0)
                std::printf("RATIO oscillator_%s_avx2_vs_generic_%d %.2f (target 3)\n", kind, n,
                            generic / wide);
            if (scalar > 0)
                std::printf("RATIO oscillator_%s_avx2_vs_scalar_%d %.2f (target 2)\n", kind, n,
                            scalar / wide);
        }
    }
    for (const char* kind : {"Linear", "Cubic"}) {
        for (int32_t n : kCounts) {
            const double wide = reporter.Best(Name(kind, "avx2", n));
            const double widest = reporter.Best(Name(kind, "avx512", n));
            if (wide > 0 && widest > 0)
                std::printf("oscillator_%s_avx512_vs_avx2_%d %.2f (for reference)\n", kind, n, wide / widest);
        }
    }
    for (int32_t n : kCounts) {
        const double generic = reporter.Best(Name("LinearSlow", "generic", n));
        const double wide = reporter.Best(Name("LinearSlow", "avx2", n));
        if (generic > 0 && wide > 0)
            std::printf("oscillator_LinearSlow_avx2_vs_generic_%d %.2f (2 Hz, for reference)\n", n,
                        generic / wide);
    }
    PrintExponentialRatios(reporter);
    phase_bend_rows::PrintRatios(reporter);
    return 0;
}
