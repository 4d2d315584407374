// Filter kernels: the power-curve and sine-segment array functions of the
// envelope shapes. On 4,096 positions (cache-resident) the AVX2 body against
// the generic one, which calls the maths library per element (target 4); on
// 1 M arguments the AVX2 body against the same work done with SLEEF's AVX2
// single-precision functions (sine and logarithm of 3.5 ulp; SLEEF has its
// exponential at 1 ulp only), the peer (target 0.8). The recursive filter
// sections are described at their rows below. The shaping kernels' Clip and
// KneeClip kernels (with the square term) over 4,096 samples in [-1.5, 1.5]:
// the AVX2 body against the generic one (sine curve: target 4, the generic
// body calling the library sine per sample; cubic and parabola: target 2;
// hyperbolic tangent and arctangent: target 4), and the AVX2 TanhApproxF and
// AtanApproxF on 1 M arguments against SLEEF's tanhf and atanf of 3.5 ulp
// (target 0.8).
// Every rate is the best of the repetitions asked for
// (--benchmark_repetitions=N).
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/filters/ZBiquadCascades.h"
#include "dsp/filters/ZFilterSections.h"
#include "dsp/filters/ZSegmentArrays.h"
#include "dsp/filters/ZShaping.h"

// SLEEF's header declares its AVX2 functions only to units built for AVX2;
// here only the peer functions below are.
extern "C" {
__m256 Sleef_sinf8_u35avx2(__m256);
__m256 Sleef_logf8_u35avx2(__m256);
__m256 Sleef_expf8_u10avx2(__m256);
__m256 Sleef_tanhf8_u35avx2(__m256);
__m256 Sleef_atanf8_u35avx2(__m256);
}

// The shaping kernels' AVX2 approximations (filter_bench_avx2.cpp).
namespace shaping_bench {
void TanhApprox(const float* in, float* out, int32_t count);
void AtanApprox(const float* in, float* out, int32_t count);
} // namespace shaping_bench

namespace {

constexpr int32_t kSmall = 4096;
constexpr int32_t kLarge = 1 << 20;

const SineSegmentParamsF kSine{0.1f, 5.0f, 0.4f, 0.9f};
const PowerCurveParamsF kPower{0.0f, 1.0f, -0.2f, 1.3f, 1.7f, 1.4f};

// Positions across the shapes (u in [0, 1) for the power curve).
std::vector<float>& Positions() {
    static std::vector<float> in = [] {
        std::vector<float> v(kLarge + 1);
        for (int32_t i = 0; i < kLarge + 1; ++i)
            v[i] = (float)(i % 4093) / 4093.0f;
        return v;
    }();
    return in;
}

std::vector<float>& Output() {
    static std::vector<float> out(kLarge + 1);
    return out;
}

// The peers: the same formulas with SLEEF's vector functions, 8 lanes a step
// (the counts here are multiples of 8).
__attribute__((target("avx2,fma"))) void SleefSine(const SineSegmentParamsF& p, float* out, const float* in,
                                                   int32_t count) {
    const __m256 origin = _mm256_set1_ps(p.Origin), scale = _mm256_set1_ps(p.Scale);
    const __m256 base = _mm256_set1_ps(p.Base), amplitude = _mm256_set1_ps(p.Amplitude);
    const __m256 quarter = _mm256_set1_ps(-1.5707964f);
    for (int32_t i = 0; i + 8 <= count; i += 8) {
        const __m256 t = _mm256_fmadd_ps(_mm256_sub_ps(_mm256_loadu_ps(in + i), origin), scale, quarter);
        _mm256_storeu_ps(out + i, _mm256_fmadd_ps(Sleef_sinf8_u35avx2(t), amplitude, base));
    }
}

__attribute__((target("avx2,fma"))) void SleefPower(const PowerCurveParamsF& p, float* out, const float* in,
                                                    int32_t count) {
    const __m256 offset = _mm256_set1_ps(p.Offset), scale = _mm256_set1_ps(p.Scale);
    const __m256 base = _mm256_set1_ps(p.Base), amplitude = _mm256_set1_ps(p.Amplitude);
    const __m256 inner = _mm256_set1_ps(p.InnerExponent), outer = _mm256_set1_ps(p.OuterExponent);
    const __m256 one = _mm256_set1_ps(1.0f);
    for (int32_t i = 0; i + 8 <= count; i += 8) {
        const __m256 u = _mm256_mul_ps(_mm256_add_ps(offset, _mm256_loadu_ps(in + i)), scale);
        const __m256 P = Sleef_expf8_u10avx2(_mm256_mul_ps(inner, Sleef_logf8_u35avx2(u)));
        const __m256 w = _mm256_max_ps(_mm256_sub_ps(one, P), _mm256_setzero_ps());
        const __m256 Q = Sleef_expf8_u10avx2(_mm256_mul_ps(outer, Sleef_logf8_u35avx2(w)));
        _mm256_storeu_ps(out + i, _mm256_fmadd_ps(_mm256_sub_ps(one, Q), amplitude, base));
    }
}

// Samples across the knee, the curve and the ceiling.
std::vector<float>& Signal() {
    static std::vector<float> in = [] {
        std::vector<float> v(kSmall + 1);
        for (int32_t i = 0; i < kSmall + 1; ++i)
            v[i] = 3.0f * (float)(i % 4093) / 4093.0f - 1.5f;
        return v;
    }();
    return in;
}

const ZShapingParameters kShaping{0.8f, 0.3f, 0.25f, {0, 0, 0}, 0.9f, 0.85f, 1.4f, 1.1f, 1 / 0.7f};

// The recursive sections: ProcessSectionF on 4,096 samples, the AVX2 block
// form against the generic two-at-a-time recursion (target 1.5); and eight
// sections over 4,096 doubles, ProcessCascadeBlocksD through its pointer
// against a textbook direct-form-I loop per section (target 1.5), single
// sections and pairs.
constexpr int32_t kSections = 8;

std::vector<ZFilterSection>& Sections() {
    static std::vector<ZFilterSection> sections = [] {
        std::vector<ZFilterSection> v(kSections);
        for (int32_t k = 0; k < kSections; ++k) {
            const double r = 0.5 + 0.05 * k, theta = 0.2 + 0.3 * k;
            v[k].A1 = 2 * r * __builtin_cos(theta), v[k].A2 = -r * r;
            v[k].B0 = 0.3, v[k].B1 = 0.2 - 0.05 * k, v[k].B2 = 0.1;
            v[k].CombineAllowed = 1;
        }
        return v;
    }();
    return sections;
}

std::vector<double>& Doubles(int which) {
    static std::vector<double> buffers[2] = {std::vector<double>(kSmall + 1),
                                             std::vector<double>(kSmall + 1)};
    return buffers[which];
}

// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2, one section over the block after
// the other, in place.
void TextbookCascade(const std::vector<ZFilterSection>& sections, ZSectionState* states, const double* in,
                     double* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        out[i] = in[i];
    for (size_t k = 0; k < sections.size(); ++k) {
        const ZFilterSection& f = sections[k];
        double x1 = states[k].X1, x2 = states[k].X2, y1 = states[k].Y1, y2 = states[k].Y2;
        for (int32_t i = 0; i < n; ++i) {
            const double x = out[i];
            const double y = f.B0 * x + f.B1 * x1 + f.B2 * x2 + f.A1 * y1 + f.A2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            out[i] = y;
        }
        states[k] = ZSectionState{y1, x1, y2, x2};
    }
}

// Arguments of the hyperbolic tangent and the arctangent: [-5, 5).
std::vector<float>& Arguments() {
    static std::vector<float> in = [] {
        std::vector<float> v(kLarge + 1);
        for (int32_t i = 0; i < kLarge + 1; ++i)
            v[i] = 10.0f * Positions()[i] - 5.0f;
        return v;
    }();
    return in;
}

template <__m256 (*Function)(__m256)>
__attribute__((target("avx2,fma"))) void SleefOver(const float* in, float* out, int32_t count) {
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, Function(_mm256_loadu_ps(in + i)));
}

using Job = std::function<void(int32_t n)>;

void Measure(benchmark::State& state, const Job& run) {
    const auto n = (int32_t)state.range(0);
    for (auto _ : state) {
        run(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Keeps the best rate of every benchmark.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end() || run.run_type != Run::RT_Iteration) continue;
            // "Name/n" without the options Google Benchmark appends.
            const std::string name = run.benchmark_name();
            double& best = rates[name.substr(0, name.find("/min_time"))];
            if (it->second.value > best) best = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

struct ShapingBody {
    std::string name;
    ZShapingKernel* kernel;
};

#define TZ_SHAPING_ROW(G, Form)                                                                              \
    {                                                                                                        \
        "Shaping" #G #Form, kernels::generic::Shaping##G##Form##WithSquare,                                  \
            kernels::avx2::Shaping##G##Form##WithSquare                                                      \
    }

std::vector<ShapingBody> ShapingBodies(bool avx2) {
    const struct {
        const char* name;
        ZShapingKernel *generic, *avx2;
    } rows[] = {TZ_SHAPING_ROW(T0, Clip),     TZ_SHAPING_ROW(T0, KneeClip), TZ_SHAPING_ROW(T1, Clip),
                TZ_SHAPING_ROW(T1, KneeClip), TZ_SHAPING_ROW(T2, Clip),     TZ_SHAPING_ROW(T2, KneeClip),
                TZ_SHAPING_ROW(T4, Clip),     TZ_SHAPING_ROW(T6, Clip)};
    std::vector<ShapingBody> bodies;
    for (const auto& row : rows) {
        bodies.push_back({std::string(row.name) + "/generic", row.generic});
        if (avx2) bodies.push_back({std::string(row.name) + "/avx2", row.avx2});
    }
    return bodies;
}
#undef TZ_SHAPING_ROW

} // namespace

int main(int argc, char** argv) {
    // Offset by one element: no body gets aligned data for free.
    const float* in = Positions().data() + 1;
    float* out = Output().data() + 1;
    struct Body {
        std::string name;
        Job run;
    };
    std::vector<Body> bodies = {
        {"Sine/generic", [=](int32_t n) { kernels::generic::SineSegmentArrayF(&kSine, out, in, n); }},
        {"Power/generic", [=](int32_t n) { kernels::generic::PowerCurveArrayF(&kPower, out, in, n); }},
    };
    static ZSectionState sectionState, cascadeStates[4][kSections];
    const double* inD = Doubles(0).data() + 1;
    double* outD = Doubles(1).data() + 1;
    for (int32_t i = 0; i < kSmall; ++i)
        Doubles(0)[i] = Positions()[i] - 0.5;
    bodies.push_back({"Section/generic", [=](int32_t n) {
                          kernels::generic::ProcessSectionF(&Sections()[0], &sectionState, in, out, n);
                      }});
    bodies.push_back({"Cascade/textbook",
                      [=](int32_t n) { TextbookCascade(Sections(), cascadeStates[0], inD, outD, n); }});
    bodies.push_back({"Cascade/single", [=](int32_t n) {
                          ProcessCascadeBlocksD(Sections().data(), cascadeStates[1], kSections, inD, outD, n,
                                                0);
                      }});
    bodies.push_back({"Cascade/paired", [=](int32_t n) {
                          ProcessCascadeBlocksD(Sections().data(), cascadeStates[2], kSections, inD, outD, n,
                                                1);
                      }});
    bodies.push_back({"Cascade/persample", [=](int32_t n) {
                          ProcessCascadeD(Sections().data(), cascadeStates[3], kSections, inD, outD, n, 0);
                      }});
    const bool avx2 = GetCPULevel() >= 8;
    if (avx2) {
        bodies.push_back({"Section/avx2", [=](int32_t n) {
                              kernels::avx2::ProcessSectionF(&Sections()[0], &sectionState, in, out, n);
                          }});
    }
    if (avx2) {
        bodies.push_back(
            {"Sine/avx2", [=](int32_t n) { kernels::avx2::SineSegmentArrayF(&kSine, out, in, n); }});
        bodies.push_back({"Sine/sleef", [=](int32_t n) { SleefSine(kSine, out, in, n); }});
        bodies.push_back(
            {"Power/avx2", [=](int32_t n) { kernels::avx2::PowerCurveArrayF(&kPower, out, in, n); }});
        bodies.push_back({"Power/sleef", [=](int32_t n) { SleefPower(kPower, out, in, n); }});
        const float* args = Arguments().data() + 1;
        bodies.push_back({"Tanh/avx2", [=](int32_t n) { shaping_bench::TanhApprox(args, out, n); }});
        bodies.push_back({"Tanh/sleef", [=](int32_t n) { SleefOver<Sleef_tanhf8_u35avx2>(args, out, n); }});
        bodies.push_back({"Atan/avx2", [=](int32_t n) { shaping_bench::AtanApprox(args, out, n); }});
        bodies.push_back({"Atan/sleef", [=](int32_t n) { SleefOver<Sleef_atanf8_u35avx2>(args, out, n); }});
    } else {
        std::printf("skipped the AVX2 bodies and SLEEF: processor level %d\n", GetCPULevel());
    }
    for (const Body& b : bodies) {
        auto* bench = benchmark::RegisterBenchmark(b.name.c_str(),
                                                   [run = b.run](benchmark::State& s) { Measure(s, run); });
        bench->Arg(kSmall)->MinTime(0.1);
        // The recursive sections run on cache-resident blocks only.
        if (b.name.rfind("Section/", 0) != 0 && b.name.rfind("Cascade/", 0) != 0) bench->Arg(kLarge);
    }
    const float* signal = Signal().data() + 1;
    const std::vector<ShapingBody> shaping = ShapingBodies(avx2);
    for (const ShapingBody& b : shaping) {
        benchmark::RegisterBenchmark(
            b.name.c_str(),
            [=](benchmark::State& s) { Measure(s, [=](int32_t n) { b.kernel(&kShaping, out, signal, n); }); })
            ->Arg(kSmall)
            ->MinTime(0.1);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    auto rate = [&](const char* name, int32_t n) {
        const auto it = collector.rates.find(std::string(name) + "/" + std::to_string(n));
        return it == collector.rates.end() ? 0.0 : it->second;
    };
    std::printf("\n");
    for (const char* shape : {"Sine", "Power"}) {
        const std::string s(shape);
        const double generic = rate((s + "/generic").c_str(), kSmall),
                     wide = rate((s + "/avx2").c_str(), kSmall);
        const char* kernel = s == "Sine" ? "SineSegmentArrayF" : "PowerCurveArrayF";
        if (generic > 0 && wide > 0)
            std::printf("RATIO %s_avx2_vs_generic_4096 %.2f (target 4)\n", kernel, wide / generic);
        const double wideLarge = rate((s + "/avx2").c_str(), kLarge),
                     peer = rate((s + "/sleef").c_str(), kLarge);
        if (wideLarge > 0 && peer > 0)
            std::printf("RATIO %s_avx2_vs_sleef_1M %.2f (target 0.8)\n", kernel, wideLarge / peer);
    }
    for (const char* function : {"Tanh", "Atan"}) {
        const double wide = rate((std::string(function) + "/avx2").c_str(), kLarge),
                     peer = rate((std::string(function) + "/sleef").c_str(), kLarge);
        if (wide > 0 && peer > 0)
            std::printf("RATIO %sApproxF_avx2_vs_sleef_1M %.2f (target 0.8)\n", function, wide / peer);
    }
    for (const ShapingBody& b : shaping) {
        if (b.name.find("/avx2") == std::string::npos) continue;
        const std::string kernel = b.name.substr(0, b.name.find('/'));
        const double generic = rate((kernel + "/generic").c_str(), kSmall),
                     wide = rate(b.name.c_str(), kSmall);
        if (generic > 0 && wide > 0)
            std::printf("RATIO %s_avx2_vs_generic_4096 %.2f (target %d)\n", kernel.c_str(), wide / generic,
                        kernel.find("T1") != std::string::npos || kernel.find("T2") != std::string::npos ? 2
                                                                                                         : 4);
    }
    const double sectionGeneric = rate("Section/generic", kSmall), sectionWide = rate("Section/avx2", kSmall);
    if (sectionGeneric > 0 && sectionWide > 0)
        std::printf("RATIO ProcessSectionF_avx2_vs_generic_4096 %.2f (target 1.5)\n",
                    sectionWide / sectionGeneric);
    const double textbook = rate("Cascade/textbook", kSmall);
    for (const char* form : {"single", "paired", "persample"}) {
        const double r = rate((std::string("Cascade/") + form).c_str(), kSmall);
        std::printf("ProcessCascade %s, 8 sections: %.1f M samples/s\n", form, r / 1e6);
    }
    std::printf("textbook loop, 8 sections: %.1f M samples/s\n", textbook / 1e6);
    for (const char* form : {"single", "paired"}) {
        const double r = rate((std::string("Cascade/") + form).c_str(), kSmall);
        if (r > 0 && textbook > 0)
            std::printf("RATIO ProcessCascadeBlocksD_%s_vs_textbook_8x4096 %.2f (target 1.5)\n", form,
                        r / textbook);
    }
    return 0;
}
