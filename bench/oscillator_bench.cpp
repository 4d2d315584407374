// Oscillator kernels on 4,096 elements (cache-resident): the AVX2 body of the
// fast periodic sine against a loop of sinf(2 pi x) (target 8); the AVX2
// bodies of the complex exponential and the spectral tilt against their
// generic bodies, which call the maths library per element (target 4); the
// complex exponential's AVX2 block step against the same work done with
// SLEEF's AVX2 sincosf of 3.5 ulp and its expf (SLEEF has that one at 1 ulp
// only), the peer (target 0.8). Every time is the best of the repetitions,
// run interleaved (--benchmark_repetitions=N adds more).
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "bench/BestTimeReporter.h"
#include "dsp/ZExponentials.h"
#include "dsp/ZFastPeriodicArrays.h"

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

BENCHMARK(SineLoop)->Repetitions(kRepetitions);
BENCHMARK(PeriodicGeneric)->Repetitions(kRepetitions);
BENCHMARK(ComplexExpGeneric)->Repetitions(kRepetitions);
BENCHMARK(TiltGeneric)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    if (GetCPULevel() >= 8) {
        struct Entry {
            const char* name;
            void (*function)(benchmark::State&);
        };
        const Entry wide[] = {{"PeriodicAvx2", PeriodicAvx2},     {"PeriodicDoubleAvx2", PeriodicDoubleAvx2},
                              {"ComplexExpAvx2", ComplexExpAvx2}, {"TiltAvx2", TiltAvx2},
                              {"GroupsAvx2", GroupsAvx2},         {"GroupsSleef", GroupsSleef}};
        for (const Entry& e : wide)
            benchmark::RegisterBenchmark(e.name, e.function)->Repetitions(kRepetitions);
    } else {
        std::printf("skipped the AVX2 bodies and SLEEF: processor level %d\n", GetCPULevel());
    }
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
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
    std::printf("\n");
    for (const Pair& p : pairs) {
        const double ours = reporter.Best(p.ours), peer = reporter.Best(p.peer);
        if (ours <= 0 || peer <= 0) continue;
        std::printf("%s: ours %.2f us, peer %.2f us\n", p.name, ours * 1e6, peer * 1e6);
        std::printf("RATIO %s %.2f (target %s)\n", p.name, peer / ours, p.target);
    }
    return 0;
}
