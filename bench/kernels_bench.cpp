// Vector kernels: the generic and wide bodies of a few kernels of each shape
// (ramps, scale-and-add, powers) on arrays of 64 to 16 M elements, beside a
// plain memory copy of the same size. Prints a table per kernel and size and
// ends with RATIO lines: the AVX2 body against the generic one on arrays that
// stay in the caches (target 4), and the AVX2 body against the copy on arrays
// far larger than the caches (target 0.8). Where the processor has AVX-512,
// a kernel or two of every family with an AVX-512 body also print that body
// against the AVX2 one on 1,024 and 4,096 elements (for reference).
//
// The copy comparison counts bytes touched per second (bytes read plus bytes
// written), not elements: a copy touches two arrays, a mix of two arrays
// three and a ramp one, so at the same memory bandwidth their element rates
// differ by those factors however good the kernel. The element ratio is
// printed beside it. Each kernel's copy runs right after its bodies, so that
// both see the same share of the memory bandwidth. Every rate is the best of
// the repetitions asked for (--benchmark_repetitions=N): on a shared machine
// the best run is the one least disturbed. bench/README.md has the results.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/ZBlends.h"
#include "dsp/ZBoundedRamps.h"
#include "dsp/ZClamps.h"
#include "dsp/ZConversions.h"
#include "dsp/ZConvolution.h"
#include "dsp/ZDeltaCoding.h"
#include "dsp/ZDistances.h"
#include "dsp/ZExponentials.h"
#include "dsp/ZFastPeriodicArrays.h"
#include "dsp/ZGainRamps.h"
#include "dsp/ZHistory.h"
#include "dsp/ZIntArithmetic.h"
#include "dsp/ZIntConversions.h"
#include "dsp/ZIntLayouts.h"
#include "dsp/ZIntSigns.h"
#include "dsp/ZLayouts.h"
#include "dsp/ZMixes.h"
#include "dsp/ZMovingWindows.h"
#include "dsp/ZPeriodicShapes.h"
#include "dsp/ZPowers.h"
#include "dsp/ZProducts.h"
#include "dsp/ZRamps.h"
#include "dsp/ZRounding.h"
#include "dsp/ZSamples.h"
#include "dsp/ZScaling.h"
#include "dsp/ZSearch.h"
#include "dsp/ZSigns.h"
#include "dsp/ZStereo.h"
#include "dsp/ZSums.h"
#include "dsp/ZTableReaders.h"
#include "dsp/filters/ZBiquadCascades.h"
#include "dsp/filters/ZControlPoints.h"
#include "dsp/filters/ZFilterSections.h"
#include "dsp/filters/ZSegmentArrays.h"
#include "dsp/filters/ZShaping.h"
#include "platform/perf/AlignedMemory.h"

namespace o3peer {
void MulAddScalarF(float* dst, const float* src, int32_t n, float scale, float offset);
void PowerOf4F(float* dst, const float* src, int32_t n);
void NegateF(float* dst, const float* src, int32_t n);
void ClampArrayF(float* dst, const float* src, int32_t n, float low, float high);
void FloorD(double* dst, const double* src, int32_t n);
void MultiplyScaledF(float* dst, const float* a, const float* b, int32_t n, float gain);
void ScaleDToF(float* dst, const double* src, int32_t n, double x);
void ScaleI32ToF(float* dst, const int32_t* src, int32_t n, int32_t a);
void ConvertToI16SamplesF(int16_t* dst, const float* src, int32_t n, float scale);
void ZeroNegativesI32(int32_t* dst, const int32_t* src, int32_t n);
void InterleavePairs32(float* dst, const float* first, const float* second, int32_t count);
int32_t DeltaDecodeI32ToF(float* dst, const int32_t* src, int32_t n, int32_t start, float scale);
double RampF(float* dst, int32_t n, double start, double step);
double SumF(const float* values, int32_t n);
} // namespace o3peer

namespace {

constexpr int64_t kSmallest = 64;
constexpr int64_t kLargest = 16 << 20;
constexpr int64_t kCacheResident[] = {1024, 4096};

// Three arrays of the largest size, filled with ordinary numbers; offset by
// one element so that no body gets aligned data for free.
struct Arrays {
    Arrays() {
        for (auto& a : blocks) {
            a = static_cast<float*>(platform::AlignedMalloc((kLargest + 16) * (int64_t)sizeof(double)));
            for (int64_t i = 0; i < 2 * (kLargest + 16); ++i)
                a[i] = 0.5f + (float)(i % 1000) * 0.001f;
        }
        // The third array negative, from -0.5 to -3.5: both pieces of the
        // soft-clip curve.
        for (int64_t i = 0; i < 2 * (kLargest + 16); ++i)
            blocks[2][i] = -0.5f - (float)(i % 1000) * 0.003f;
    }
    ~Arrays() {
        for (auto* a : blocks)
            platform::AlignedFree(a);
    }
    template <class T> T* Get(int k) { return reinterpret_cast<T*>(blocks[k]) + 1; }
    float* blocks[3];
};

Arrays& Data() {
    static Arrays arrays;
    return arrays;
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

struct Body {
    const char* label;
    int32_t level; // the processor level it needs
    Job run;
};

struct Kernel {
    const char* name;
    const char* peer;     // the copy of elements of the same width
    int32_t bytesTouched; // per element: bytes read plus bytes written
    std::vector<Body> bodies;
    double target = 4;  // AVX2 against generic on cache-resident arrays
    int64_t alsoAt = 0; // a further size for the AVX2/generic ratio, with its own target
    double alsoTarget = 0;
};

// Kernels that run one sequential loop in every body (scans, reductions,
// bounded ramps): the kernel called through its pointer (bound to the AVX2
// body here) against a plain loop of the same formula in this file, built
// with the project's flags. Target 0.9.
struct Sequential {
    const char* name;
    Job plain;
    Job bound;
};

// A sink the loops' results go to, so that none is optimised away.
volatile double gSink;

// One kernel of each family beside the same formula as a plain loop built at
// -O3 with AVX2 and FMA (bench/kernels_bench_o3.cpp): what the compiler makes
// of the loop when it may use the same instructions. Target 1.0; `why` says
// what keeps a family's row from it where a serial chain or exact rounding
// leaves the compiler nothing to vectorise (then the row shows how far the
// body's own shortcut gets), or where both loops are held by the same ports.
struct CompilerPeer {
    const char* name;
    const char* family;
    Job avx2;
    Job o3;
    const char* why = "";
};

std::vector<CompilerPeer> CompilerPeers() {
    Arrays& d = Data();
    float* f0 = d.Get<float>(0);
    float* f1 = d.Get<float>(1);
    float* f2 = d.Get<float>(2);
    double* d0 = d.Get<double>(0);
    double* d1 = d.Get<double>(1);
    const auto* i1 = reinterpret_cast<const int32_t*>(f1);
    const auto* i2 = reinterpret_cast<const int32_t*>(f2);
    return {
        {"MulAddScalarF", "Scaling", [=](int32_t n) { kernels::avx2::MulAddScalarF(f0, f1, n, 0.5f, 0.25f); },
         [=](int32_t n) { o3peer::MulAddScalarF(f0, f1, n, 0.5f, 0.25f); }},
        {"PowerOf4F", "Powers", [=](int32_t n) { kernels::avx2::PowerOf4F(f0, f1, n); },
         [=](int32_t n) { o3peer::PowerOf4F(f0, f1, n); }},
        {"NegateF", "Signs", [=](int32_t n) { kernels::avx2::NegateF(f0, f1, n); },
         [=](int32_t n) { o3peer::NegateF(f0, f1, n); }},
        {"ClampArrayF", "Clamps", [=](int32_t n) { kernels::avx2::ClampArrayF(f0, f1, n, 0.75f, 1.25f); },
         [=](int32_t n) { o3peer::ClampArrayF(f0, f1, n, 0.75f, 1.25f); }},
        {"FloorD", "Rounding", [=](int32_t n) { kernels::avx2::FloorD(d0, d1, n); },
         [=](int32_t n) { o3peer::FloorD(d0, d1, n); }},
        {"MultiplyScaledF", "Products",
         [=](int32_t n) { kernels::avx2::MultiplyScaledF(f0, f1, f2, n, 0.5f); },
         [=](int32_t n) { o3peer::MultiplyScaledF(f0, f1, f2, n, 0.5f); }},
        {"ScaleDToF", "Conversions", [=](int32_t n) { kernels::avx2::ScaleDToF(f0, d1, n, 0.5); },
         [=](int32_t n) { o3peer::ScaleDToF(f0, d1, n, 0.5); }},
        {"ScaleI32ToF", "IntConversions", [=](int32_t n) { kernels::avx2::ScaleI32ToF(f0, i1, n, 3); },
         [=](int32_t n) { o3peer::ScaleI32ToF(f0, i1, n, 3); },
         "the multiply's two micro-ops and the conversion share two ports in both bodies, 1.0 at best"},
        {"ConvertToI16Samples", "Samples",
         [=](int32_t n) { kernels::avx2::ConvertToI16SamplesF((int16_t*)f0, f1, n, true, 1.0f); },
         [=](int32_t n) { o3peer::ConvertToI16SamplesF((int16_t*)f0, f1, n, 1.0f); }},
        {"ZeroNegativesI32", "IntSigns",
         [=](int32_t n) { kernels::avx2::ZeroNegativesI32((int32_t*)f0, i2, n); },
         [=](int32_t n) { o3peer::ZeroNegativesI32((int32_t*)f0, i2, n); }},
        {"Interleave32", "Layouts", [=](int32_t n) { kernels::avx2::InterleavePairs32(f0, f1, f2, n); },
         [=](int32_t n) { o3peer::InterleavePairs32(f0, f1, f2, n); }},
        {"DeltaDecodeI32ToF", "DeltaCoding",
         [=](int32_t n) { gSink = kernels::avx2::DeltaDecodeI32ToF(f0, i1, n, 0, 1e-9f); },
         [=](int32_t n) { gSink = o3peer::DeltaDecodeI32ToF(f0, i1, n, 0, 1e-9f); },
         "a running sum: the compiler keeps it scalar"},
        {"RampF_mid", "Ramps", [=](int32_t n) { gSink = kernels::avx2::RampF(f0, n, 0.25, 1.0 / 65536); },
         [=](int32_t n) { gSink = o3peer::RampF(f0, n, 0.25, 1.0 / 65536); },
         "a chain of rounded additions: the compiler keeps it scalar"},
        {"SumF", "Sums", [=](int32_t n) { gSink = SumF(f1, n); },
         [=](int32_t n) { gSink = o3peer::SumF(f1, n); },
         "a chain of rounded additions in order: every body is the same scalar loop, 1.0 at best"},
    };
}

std::vector<Sequential> SequentialKernels() {
    Arrays& d = Data();
    float* f0 = d.Get<float>(0);
    float* f1 = d.Get<float>(1);
    double* d0 = d.Get<double>(0);
    return {
        {"FindFirstAtLeastF",
         [=](int32_t n) {
             int32_t found = -1;
             for (int32_t i = 0; i < n; ++i) {
                 if (!(10.0f > f1[i])) {
                     found = i;
                     break;
                 }
             }
             gSink = found;
         },
         [=](int32_t n) { gSink = FindFirstAtLeastF(f1, n, 10.0f); }},
        {"SumF",
         [=](int32_t n) {
             double r = 0;
             for (int32_t i = 0; i < n; ++i)
                 r = r + (double)f1[i];
             gSink = r;
         },
         [=](int32_t n) { gSink = SumF(f1, n); }},
        {"MaxAbsDifferenceF",
         [=](int32_t n) {
             float r = n > 0 ? std::fabs(f0[0] - f1[0]) : 0.0f;
             for (int32_t i = 1; i < n; ++i) {
                 const float t = std::fabs(f0[i] - f1[i]);
                 r = t > r ? t : r;
             }
             gSink = r;
         },
         [=](int32_t n) { gSink = MaxAbsDifferenceF(f0, f1, n); }},
        {"SquaredDistanceF",
         [=](int32_t n) {
             double r = 0;
             for (int32_t i = 0; i < n; ++i) {
                 const float x = f0[i] - f1[i];
                 r = r + (double)(x * x);
             }
             gSink = r;
         },
         [=](int32_t n) { gSink = SquaredDistanceF(f0, f1, n); }},
        {"RampClampHighF",
         [=](int32_t n) {
             double a = 0;
             for (int32_t i = 0; i < n; ++i) {
                 f0[i] = (float)a;
                 const double s = a + 1e-6;
                 a = s < 1.0 ? s : 1.0;
             }
             gSink = a;
         },
         [=](int32_t n) { gSink = RampClampHighF(f0, n, 0.0, 1e-6, 1.0); }},
        {"IntRampClampD",
         [=](int32_t n) {
             int64_t a = 0;
             for (int32_t i = 0; i < n; ++i) {
                 d0[i] = (double)a;
                 const int64_t s = (int64_t)((uint64_t)a + 3u);
                 a = s >= (int64_t(1) << 40) ? (int64_t(1) << 40) : s;
             }
             gSink = (double)a;
         },
         [=](int32_t n) { gSink = (double)IntRampClampD(d0, n, 0, 3, -5, int64_t(1) << 40); }},
        // A chain of rounded products has no shortcut: every body makes it
        // one multiplication at a time.
        {"GainRampExpF",
         [=](int32_t n) {
             double g = 1.0;
             for (int32_t i = 0; i < n; ++i) {
                 f0[i] = f1[i] * (float)g;
                 g = g * 0.99999;
             }
             gSink = g;
         },
         [=](int32_t n) { gSink = GainRampExpF(f0, f1, n, 1.0, 0.99999); }},
        {"GeometricGainF",
         [=](int32_t n) {
             double g = 1.0;
             for (int32_t i = 0; i < n; ++i) {
                 f0[i] = (float)((double)f1[i] * g);
                 g = g * 0.99999;
             }
         },
         [=](int32_t n) { GeometricGainF(f0, f1, n, 0.99999); }},
    };
}

std::vector<Kernel> Kernels() {
    Arrays& d = Data();
    float* f0 = d.Get<float>(0);
    float* f1 = d.Get<float>(1);
    float* f2 = d.Get<float>(2);
    double* d0 = d.Get<double>(0);
    double* d1 = d.Get<double>(1);
    auto f = [](auto fn) { return fn; };
    return {
        {"RampF",
         "memcpy32",
         4,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::RampF(f0, n, 0.0, 1e-6); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::RampF(f0, n, 0.0, 1e-6); })}}},
        {"RampF_mid",
         "memcpy32",
         4,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::RampF(f0, n, 0.25, 1.0 / 65536); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::RampF(f0, n, 0.25, 1.0 / 65536); })}}},
        {"RampD",
         "memcpy64",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::RampD(d0, n, -1.0, 3e-7); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::RampD(d0, n, -1.0, 3e-7); })}}},
        {"AddScaledF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::AddScaledF(f0, f1, n, 1e-3f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::AddScaledF(f0, f1, n, 1e-3f); })}}},
        {"MulAddScalarF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::MulAddScalarF(f0, f1, n, 0.5f, 0.25f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::MulAddScalarF(f0, f1, n, 0.5f, 0.25f); })}}},
        {"MixTwoF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::MixTwoF(f0, f1, f2, n, 0.75f, 0.25f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::MixTwoF(f0, f1, f2, n, 0.75f, 0.25f); })}}},
        {"PowerOf4F",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::PowerOf4F(f0, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::PowerOf4F(f0, f1, n); })}}},
        {"PowerOf3D",
         "memcpy64",
         16,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::PowerOf3D(d0, d1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::PowerOf3D(d0, d1, n); })}}},
        {"SignedSqrtF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::SignedSqrtF(f0, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::SignedSqrtF(f0, f1, n); })},
          {"avx512", 9, f([=](int32_t n) { kernels::avx512::SignedSqrtF(f0, f1, n); })}}},
        // Element-wise kernels of the second set: target 1.8 on cache-resident arrays.
        {"NegateF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::NegateF(f0, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::NegateF(f0, f1, n); })}},
         1.8},
        {"SignFlagsF",
         "memcpy32",
         5,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::SignFlagsF((uint8_t*)f0, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::SignFlagsF((uint8_t*)f0, f1, n); })}},
         1.8},
        {"ClampArrayF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::ClampArrayF(f0, f1, n, 0.75f, 1.25f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::ClampArrayF(f0, f1, n, 0.75f, 1.25f); })}},
         1.8},
        {"SoftClipNegF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::SoftClipNegativeF(f0, f2, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::SoftClipNegativeF(f0, f2, n); })},
          {"avx512", 9, f([=](int32_t n) { kernels::avx512::SoftClipNegativeF(f0, f2, n); })}},
         1.8},
        {"RoundF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::RoundF(f0, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::RoundF(f0, f1, n); })},
          {"avx512", 9, f([=](int32_t n) { kernels::avx512::RoundF(f0, f1, n); })}},
         1.8},
        {"FloorD",
         "memcpy64",
         16,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::FloorD(d0, d1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::FloorD(d0, d1, n); })}},
         1.8},
        // Layouts and the upsampler, counted per element of the larger
        // array: interleaving and de-interleaving read and write each once
        // (8 bytes), decimation by 2 reads two inputs per output (6 bytes per
        // input), the upsampler with factor 4 reads one input per four
        // outputs (5 bytes per output). Upsampler target 2.
        {"Interleave32",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::InterleavePairs32(f0, f1, f2, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::InterleavePairs32(f0, f1, f2, n); })}},
         1.8},
        {"Deinterleave32",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::DeinterleavePairs32(f0, f2, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::DeinterleavePairs32(f0, f2, f1, n); })}},
         1.8},
        {"DecimateF_2",
         "memcpy32",
         6,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::DecimateF(f0, f1, n / 2, 2); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::DecimateF(f0, f1, n / 2, 2); })}},
         1.8},
        {"UpsampleF_4",
         "memcpy32",
         5,
         {{"generic", 0, f([=](int32_t n) {
               float s = 0;
               kernels::generic::UpsampleLinearF(f0, f1, n / 4, 4, &s);
           })},
          {"avx2", 8, f([=](int32_t n) {
               float s = 0;
               kernels::avx2::UpsampleLinearF(f0, f1, n / 4, 4, &s);
           })}},
         2},
        // Products, ramped gains and conversions: target 1.8 on cache-resident
        // arrays. Bytes per element: a two-output kernel reads one array and
        // writes two (12), a conversion from float to int16 6, to double 12,
        // from double to float 12, the split 12.
        {"MultiplyScaledF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::MultiplyScaledF(f0, f1, f2, n, 0.5f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::MultiplyScaledF(f0, f1, f2, n, 0.5f); })}},
         1.8},
        {"ScaleToTwoF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::ScaleToTwoF(f0, f2, f1, n, 0.5f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::ScaleToTwoF(f0, f2, f1, n, 0.5f); })}},
         1.8},
        {"MulByControlF_4",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::MultiplyByControlF(f0, f1, f2, n, 4); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::MultiplyByControlF(f0, f1, f2, n, 4); })}},
         1.8},
        {"GainRampF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { gSink = kernels::generic::GainRampF(f0, f1, n, 0.0, 1e-6); })},
          {"avx2", 8, f([=](int32_t n) { gSink = kernels::avx2::GainRampF(f0, f1, n, 0.0, 1e-6); })}},
         1.8},
        {"GainRampUnitF",
         "memcpy32",
         8,
         {{"generic", 0,
           f([=](int32_t n) { gSink = kernels::generic::GainRampUnitF(f0, f1, n, 0.25, 1e-6); })},
          {"avx2", 8, f([=](int32_t n) { gSink = kernels::avx2::GainRampUnitF(f0, f1, n, 0.25, 1e-6); })}},
         1.8},
        {"AddScaledRampF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::AddScaledRampF(f0, f1, n, 0.25, 1e-6); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::AddScaledRampF(f0, f1, n, 0.25, 1e-6); })}},
         1.8},
        {"MulAddRampF",
         "memcpy32",
         8,
         {{"generic", 0,
           f([=](int32_t n) { kernels::generic::MulAddRampF(f0, f1, n, 0.5, 1e-6, -1.0, 1e-7); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::MulAddRampF(f0, f1, n, 0.5, 1e-6, -1.0, 1e-7); })}},
         1.8},
        {"AddRampF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::AddRampF(f0, n, 0.25f, 1e-6f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::AddRampF(f0, n, 0.25f, 1e-6f); })}},
         1.8},
        {"ScaleToI16F",
         "memcpy32",
         6,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::ScaleToI16F((int16_t*)f0, f1, n, 1000.0f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::ScaleToI16F((int16_t*)f0, f1, n, 1000.0f); })}},
         1.8},
        {"ScaleToI32F",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::ScaleToI32F((int32_t*)f0, f1, n, 1000.0f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::ScaleToI32F((int32_t*)f0, f1, n, 1000.0f); })}},
         1.8},
        {"ScaleDToF",
         "memcpy64",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::ScaleDToF(f0, d1, n, 0.5); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::ScaleDToF(f0, d1, n, 0.5); })}},
         1.8},
        {"AddFIntoD",
         "memcpy64",
         20,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::AddFIntoD(d0, f2, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::AddFIntoD(d0, f2, n); })}},
         1.8},
        {"TruncateToI64D",
         "memcpy64",
         16,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::TruncateToI64D((int64_t*)d0, d1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::TruncateToI64D((int64_t*)d0, d1, n); })}},
         1.8},
        {"ScaleRampF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::ScaleRampF(f0, f1, n, 0.25f, 1e-6f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::ScaleRampF(f0, f1, n, 0.25f, 1e-6f); })}},
         1.8},
        {"SplitIntFracF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::SplitIntFracF((int32_t*)f0, f2, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::SplitIntFracF((int32_t*)f0, f2, f1, n); })}},
         1.8},
        // Integer kernels with a wide body: target 2; the 16-bit samples also
        // over 1 M samples, target 3 (bytes: 6 per sample).
        {"ConvertToI16Samples",
         "memcpy32",
         6,
         {{"generic", 0,
           f([=](int32_t n) { kernels::generic::ConvertToI16SamplesF((int16_t*)f0, f1, n, true, 1.0f); })},
          {"avx2", 8,
           f([=](int32_t n) { kernels::avx2::ConvertToI16SamplesF((int16_t*)f0, f1, n, true, 1.0f); })}},
         2,
         1 << 20,
         3},
        {"ConvertToI32Samples",
         "memcpy32",
         8,
         {{"generic", 0,
           f([=](int32_t n) { kernels::generic::ConvertToI32SamplesF((int32_t*)f0, f1, n, true, 0.9f); })},
          {"avx2", 8,
           f([=](int32_t n) { kernels::avx2::ConvertToI32SamplesF((int32_t*)f0, f1, n, true, 0.9f); })}},
         2},
        {"ZeroNegativesI32",
         "memcpy32",
         8,
         {{"generic", 0,
           f([=](int32_t n) { kernels::generic::ZeroNegativesI32((int32_t*)f0, (const int32_t*)f2, n); })},
          {"avx2", 8,
           f([=](int32_t n) { kernels::avx2::ZeroNegativesI32((int32_t*)f0, (const int32_t*)f2, n); })}},
         2},
        {"DeltaDecodeI32ToF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) {
               gSink = kernels::generic::DeltaDecodeI32ToF(f0, (const int32_t*)f1, n, 0, 1e-9f);
           })},
          {"avx2", 8, f([=](int32_t n) {
               gSink = kernels::avx2::DeltaDecodeI32ToF(f0, (const int32_t*)f1, n, 0, 1e-9f);
           })}},
         2},
        {"MulByControlI32_4",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) {
               kernels::generic::MultiplyByControlI32((int32_t*)f0, (const int32_t*)f1, (const int32_t*)f2, n,
                                                      4);
           })},
          {"avx2", 8, f([=](int32_t n) {
               kernels::avx2::MultiplyByControlI32((int32_t*)f0, (const int32_t*)f1, (const int32_t*)f2, n,
                                                   4);
           })}},
         2},
        {"MulByControlI64_4",
         "memcpy64",
         16,
         {{"generic", 0, f([=](int32_t n) {
               kernels::generic::MultiplyByControlI64((int64_t*)d0, (const int64_t*)d1, (const int64_t*)f2, n,
                                                      1);
           })},
          {"avx2", 8, f([=](int32_t n) {
               kernels::avx2::MultiplyByControlI64((int64_t*)d0, (const int64_t*)d1, (const int64_t*)f2, n,
                                                   1);
           })}},
         2},
        {"ScaleI32ToF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::ScaleI32ToF(f0, (const int32_t*)f1, n, 3); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::ScaleI32ToF(f0, (const int32_t*)f1, n, 3); })}},
         2},
        {"ConvertScaleI32ToD",
         "memcpy64",
         12,
         {{"generic", 0,
           f([=](int32_t n) { kernels::generic::ConvertScaleI32ToD(d0, (const int32_t*)f1, n, 0.5); })},
          {"avx2", 8,
           f([=](int32_t n) { kernels::avx2::ConvertScaleI32ToD(d0, (const int32_t*)f1, n, 0.5); })}},
         2},
        {"ScaleRampI32ToF",
         "memcpy32",
         8,
         {{"generic", 0,
           f([=](int32_t n) { kernels::generic::ScaleRampI32ToF(f0, (const int32_t*)f1, n, 1, 3); })},
          {"avx2", 8,
           f([=](int32_t n) { kernels::avx2::ScaleRampI32ToF(f0, (const int32_t*)f1, n, 1, 3); })}},
         2},
        {"AddI32IntoF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::AddI32IntoF(f0, (const int32_t*)f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::AddI32IntoF(f0, (const int32_t*)f1, n); })}},
         2},
        {"DecimateI32_2",
         "memcpy32",
         6,
         {{"generic", 0,
           f([=](int32_t n) { kernels::generic::DecimateI32((int32_t*)f0, (const int32_t*)f1, n / 2, 2); })},
          {"avx2", 8,
           f([=](int32_t n) { kernels::avx2::DecimateI32((int32_t*)f0, (const int32_t*)f1, n / 2, 2); })}},
         2},
        // One body for every level, called through the pointer: only the
        // comparison with the copy at 16 M (target 0.8 in bytes).
        {"CopyI64", "memcpy64", 16, {{"avx2", 0, f([=](int32_t n) {
                                          CopyI64((int64_t*)d0, (const int64_t*)d1, n);
                                      })}}},
        {"WidenI32ToI64", "memcpy64", 12, {{"avx2", 0, f([=](int32_t n) {
                                                WidenI32ToI64((int64_t*)d0, (const int32_t*)f2, n);
                                            })}}},
        {"InterleavePairsI32", "memcpy32", 8, {{"avx2", 0, f([=](int32_t n) {
                                                    InterleavePairsI32((int32_t*)f0, (const int32_t*)f1,
                                                                       (const int32_t*)f2, n);
                                                })}}},
        {"DeinterleavePairsI64", "memcpy64", 16, {{"avx2", 0, f([=](int32_t n) {
                                                       DeinterleavePairsI64((int64_t*)d0, (int64_t*)f2,
                                                                            (const int64_t*)d1, n);
                                                   })}}},
        {"DeltaDecodeI16ToF",
         "memcpy32",
         6,
         {{"generic", 0, f([=](int32_t n) {
               gSink = kernels::generic::DeltaDecodeI16ToF(f0, (const int16_t*)f1, n, 0, 1e-4f);
           })},
          {"avx2", 8, f([=](int32_t n) {
               gSink = kernels::avx2::DeltaDecodeI16ToF(f0, (const int16_t*)f1, n, 0, 1e-4f);
           })}},
         2},
    };
}

// Rows of single sizes, each compared with another row of the same table:
// the convolution with 64 taps over 4,096 outputs (AVX2 against generic,
// target 4), the moving average at w = 1,024 against w = 3 on 1 M elements
// (the cost per element must not depend on w, target 0.9), FastSine2PiF
// against a loop of the maths library's sinf(2 pi x) on 4,096 (target 8),
// and stereo pan and width on 16 M frames against the copy of 16 M floats in
// bytes touched (16 per frame against 8 per element, target 0.8).
struct Row {
    std::string name; // "Kernel/<row>/<variant>"
    int64_t n;
    int32_t level; // the processor level it needs
    Job run;
};

struct RowRatio {
    const char* label;
    std::string numerator, denominator; // row names
    int64_t n;
    double scale; // bytes (or other units) per item, numerator over denominator
    double target;
};

// Outputs lie some 2 KB away from the page offsets of the inputs they are
// written beside (the moving average reads 2 KB either side of its output):
// at equal offsets a load waits on the store before it (4 KiB aliasing),
// which measured the arrays' placement instead of the kernel (the stereo rows
// at 0.4 of the copy, the moving average at w = 1,024 at 0.72 of w = 3).
constexpr int64_t kStereoFrames = kLargest - 1024;

// 1,024 positions from 1.25 by exactly one element, as the block reader
// builds them; phases for the periodic table; a table of 4,096 samples.
const int64_t* StepPositions() {
    static const std::vector<int64_t> positions = [] {
        std::vector<int64_t> p(1024);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = (int64_t)((1.25 + (double)i) * 4294967296.0);
        return p;
    }();
    return positions.data();
}
const float* Phases() {
    static const std::vector<float> phases = [] {
        std::vector<float> p(4096);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = (float)((i * 0.6180339887) - std::floor(i * 0.6180339887));
        return p;
    }();
    return phases.data();
}
const ZSampleTable& Wavetable() {
    static const std::vector<float> samples = [] {
        std::vector<float> s(4096);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = std::sin(0.0015339808f * (float)i);
        return s;
    }();
    static const ZSampleTable table{4096, 0, samples.data()};
    return table;
}

std::vector<Row> SingleSizeRows() {
    Arrays& d = Data();
    float* f0 = d.Get<float>(0);
    float* f1 = d.Get<float>(1);
    float* f2 = d.Get<float>(2);
    float* out1 = f2 + 512;
    float* out2 = f2 + kLargest + 8 + 512;
    return {
        {"Kernel/Convolve64/generic", 4096, 0,
         [=](int32_t n) { kernels::generic::ConvolveAddF(f1 + 64, f0 + 512, n, f2, 64); }},
        {"Kernel/Convolve64/avx2", 4096, 8,
         [=](int32_t n) { kernels::avx2::ConvolveAddF(f1 + 64, f0 + 512, n, f2, 64); }},
        {"Kernel/Convolve64/avx512", 4096, 9,
         [=](int32_t n) { kernels::avx512::ConvolveAddF(f1 + 64, f0 + 512, n, f2, 64); }},
        {"Kernel/MovingAverageF_w3/bound", 1 << 20, 0,
         [=](int32_t n) { MovingAverageF(f0 + 700, f1, n, 3, 0); }},
        {"Kernel/MovingAverageF_w1024/bound", 1 << 20, 0,
         [=](int32_t n) { MovingAverageF(f0 + 700, f1, n, 1024, 0); }},
        {"Kernel/FastSine2PiF/sinf", 4096, 0,
         [=](int32_t n) {
             for (int32_t i = 0; i < n; ++i)
                 f0[i + 512] = std::sin(6.2831853f * f1[i]);
         }},
        {"Kernel/FastSine2PiF/generic", 4096, 0,
         [=](int32_t n) { kernels::generic::FastSine2PiF(f0 + 512, f1, n); }},
        {"Kernel/FastSine2PiF/avx2", 4096, 8,
         [=](int32_t n) { kernels::avx2::FastSine2PiF(f0 + 512, f1, n); }},
        {"Kernel/StereoPanF/avx2", kStereoFrames, 8,
         [=](int32_t n) { kernels::avx2::StereoPanF(out1, out2, f0, f1, n, 0.8f, 0.3f, 0, nullptr); }},
        {"Kernel/StereoPanF/copy", kStereoFrames, 0,
         [=](int32_t n) { std::memcpy(out1, f0, sizeof(float) * (size_t)n); }},
        {"Kernel/StereoWidthF/avx2", kStereoFrames, 8,
         [=](int32_t n) { kernels::avx2::StereoWidthF(out1, out2, f0, f1, n, 0.5f, 1); }},
        {"Kernel/TableCubicBlock_1.0/generic", 1024, 0,
         [=](int32_t n) {
             kernels::generic::InterpolateTableCubicBlock(f0 + 512, n, f1 + 8, 60000, 1.25, 1.0);
         }},
        {"Kernel/TableCubicBlock_1.0/avx2", 1024, 8,
         [=](int32_t n) {
             kernels::avx2::InterpolateTableCubicBlock(f0 + 512, n, f1 + 8, 60000, 1.25, 1.0);
         }},
        {"Kernel/TableCubicBlock_1.37/generic", 1024, 0,
         [=](int32_t n) {
             kernels::generic::InterpolateTableCubicBlock(f0 + 512, n, f1 + 8, 60000, 1.25, 1.37);
         }},
        {"Kernel/TableCubicBlock_1.37/avx2", 1024, 8,
         [=](int32_t n) {
             kernels::avx2::InterpolateTableCubicBlock(f0 + 512, n, f1 + 8, 60000, 1.25, 1.37);
         }},
        // The block's reads at step 1.0 with the hint set and cleared.
        {"Kernel/TableCubicFixed_1.0/hinted", 1024, 8,
         [=](int32_t n) {
             kernels::avx2::TableReadCubicFixedF(f0 + 512, n, f1 + 8, 60000, StepPositions(), 1);
         }},
        {"Kernel/TableCubicFixed_1.0/cleared", 1024, 8,
         [=](int32_t n) {
             kernels::avx2::TableReadCubicFixedF(f0 + 512, n, f1 + 8, 60000, StepPositions(), 0);
         }},
        {"Kernel/TableLookupCubicF/generic", 4096, 0,
         [=](int32_t n) { kernels::generic::TableLookupCubicF(&Wavetable(), f0 + 512, Phases(), n); }},
        {"Kernel/TableLookupCubicF/avx2", 4096, 8,
         [=](int32_t n) { kernels::avx2::TableLookupCubicF(&Wavetable(), f0 + 512, Phases(), n); }},
        {"Kernel/StereoWidthF/copy", kStereoFrames, 0,
         [=](int32_t n) { std::memcpy(out1, f0, sizeof(float) * (size_t)n); }},
    };
}

std::vector<RowRatio> SingleSizeRatios() {
    return {
        {"ConvolveAddF_64taps_avx2_vs_generic_4096", "Kernel/Convolve64/avx2", "Kernel/Convolve64/generic",
         4096, 1, 4},
        {"MovingAverageF_w1024_vs_w3_1M", "Kernel/MovingAverageF_w1024/bound",
         "Kernel/MovingAverageF_w3/bound", 1 << 20, 1, 0.9},
        {"FastSine2PiF_avx2_vs_sinf_loop_4096", "Kernel/FastSine2PiF/avx2", "Kernel/FastSine2PiF/sinf", 4096,
         1, 8},
        {"InterpolateTableCubicBlock_step1.0_avx2_vs_generic_1024", "Kernel/TableCubicBlock_1.0/avx2",
         "Kernel/TableCubicBlock_1.0/generic", 1024, 1, 3},
        {"InterpolateTableCubicBlock_step1.37_avx2_vs_generic_1024", "Kernel/TableCubicBlock_1.37/avx2",
         "Kernel/TableCubicBlock_1.37/generic", 1024, 1, 3},
        {"TableReadCubicFixedF_step1.0_hinted_vs_cleared_1024", "Kernel/TableCubicFixed_1.0/hinted",
         "Kernel/TableCubicFixed_1.0/cleared", 1024, 1, 1.5},
        {"TableLookupCubicF_avx2_vs_generic_4096", "Kernel/TableLookupCubicF/avx2",
         "Kernel/TableLookupCubicF/generic", 4096, 1, 3},
        {"StereoPanF_avx2_vs_memcpy32_bytes_16M", "Kernel/StereoPanF/avx2", "Kernel/StereoPanF/copy",
         kStereoFrames, 2, 0.8},
        {"StereoWidthF_avx2_vs_memcpy32_bytes_16M", "Kernel/StereoWidthF/avx2", "Kernel/StereoWidthF/copy",
         kStereoFrames, 2, 0.8},
    };
}

// The AVX-512 body against the AVX2 body of kernels a signal path meets, one
// or two per family with an AVX-512 body, on cache-resident arrays; printed
// for reference where the processor has AVX-512 (bench/README.md).
struct WidePair {
    const char* name;
    Job avx2;
    Job avx512;
};

#define TZ_WIDE_PAIR(label, Body, args)                                                                      \
    {                                                                                                        \
        label, [=](int32_t n) { kernels::avx2::Body args; }, [=](int32_t n) { kernels::avx512::Body args; }  \
    }

std::vector<WidePair> WidePairs() {
    Arrays& d = Data();
    float* f0 = d.Get<float>(0);
    float* f1 = d.Get<float>(1);
    float* f2 = d.Get<float>(2);
    double* d0 = d.Get<double>(0);
    double* d1 = d.Get<double>(1);
    int32_t* i0 = d.Get<int32_t>(0);
    const int32_t* i1 = d.Get<int32_t>(1);
    float* out1 = f2 + kLargest + 8;
    static const std::vector<uint8_t> flags = [] {
        std::vector<uint8_t> v(4096);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = i % 3 == 0;
        return v;
    }();
    const uint8_t* signs = flags.data();
    // 4,096 fixed-point positions from 1.25 at steps of 1.37.
    static const std::vector<int64_t> fixedPositions = [] {
        std::vector<int64_t> v(4096);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (int64_t)((1.25 + 1.37 * (double)i) * 4294967296.0);
        return v;
    }();
    const int64_t* positions = fixedPositions.data();
    static const StairsParamsF stairs{0.1f, 7.0f, 0.2f, 0.1f};
    static const SineSegmentParamsF sine{0.1f, 2.0f, 0.2f, 0.5f};
    static const PowerCurveParamsF power{0.0f, 0.9f, 0.1f, 0.8f, 1.5f, 0.7f};
    static const double segment[] = {1e9, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9};
    static const ZShapingParameters shaping{0.8f, 0.3f, 0.25f, {0, 0, 0}, 0.9f, 0.85f, 1.4f, 1.1f, 1 / 0.7f};
    static ZFilterSection sections[8];
    static ZSectionState states[8];
    for (int32_t k = 0; k < 8; ++k) {
        const double r = 0.5 + 0.05 * k, theta = 0.2 + 0.3 * k;
        sections[k].A1 = 2 * r * std::cos(theta), sections[k].A2 = -r * r;
        sections[k].B0 = 0.3, sections[k].B1 = 0.2 - 0.05 * k, sections[k].B2 = 0.1;
        sections[k].CombineAllowed = 1;
    }
    // Inputs in [-1.5, 1.5]: every piece of the shaping curves.
    static const std::vector<float> shapingInput = [] {
        std::vector<float> v(4097);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = 3.0f * (float)(i % 4093) / 4093.0f - 1.5f;
        return v;
    }();
    const float* signal = shapingInput.data() + 1;
    // The cascade's block form writes to a 32-byte boundary.
    double* aligned = reinterpret_cast<double*>(d.blocks[0]);
    return {
        TZ_WIDE_PAIR("ReplaceSmallF", ReplaceSmallF, (f0, f1, n, 0.7f, 0.0f)),
        TZ_WIDE_PAIR("SoftClipNegativeF", SoftClipNegativeF, (f0, f2, n)),
        TZ_WIDE_PAIR("ApplySignFlagsF", ApplySignFlagsF, (f0, f1, signs, n)),
        TZ_WIDE_PAIR("RoundF", RoundF, (f0, f1, n)),
        TZ_WIDE_PAIR("SignedSqrtF", SignedSqrtF, (f0, f2, n)),
        TZ_WIDE_PAIR("FastPeriodicArrayF0", FastPeriodicArrayF0, (f1, f0, n)),
        TZ_WIDE_PAIR("FastSine2PiF", FastSine2PiF, (f0, f1, n)),
        TZ_WIDE_PAIR("FastTanhF", FastTanhF, (f0, f2, n)),
        TZ_WIDE_PAIR("ComplexExpF", ComplexExpF, (f0, f1, n / 2)),
        TZ_WIDE_PAIR("SpectralTiltF", SpectralTiltF, (f0, f1, n, 3.0, 48000.0)),
        TZ_WIDE_PAIR("ConvolveAddF_64taps", ConvolveAddF, (f1 + 64, f0 + 512, n, f2, 64)),
        TZ_WIDE_PAIR("ZeroStuffF_x2", ZeroStuffF, (f0, f1, n / 2, 2)),
        TZ_WIDE_PAIR("DecimateF_x2", DecimateF, (f0, f1, n, 2)),
        TZ_WIDE_PAIR("AddDecimatedF_x2", AddDecimatedF, (f0, f1, n, 2)),
        TZ_WIDE_PAIR("DecimateD_x2", DecimateD, (d0, d1, n, 2)),
        TZ_WIDE_PAIR("DecimateI32_x2", DecimateI32, (i0, i1, n, 2)),
        TZ_WIDE_PAIR("AnyMagnitudeAtLeastF", AnyMagnitudeAtLeastF, (f1, n, 10.0f)),
        TZ_WIDE_PAIR("TableLookupCubicF", TableLookupCubicF, (&Wavetable(), f0, Phases(), n)),
        TZ_WIDE_PAIR("TableReadIndexFixedF", TableReadIndexFixedF, (f0, n, f1 + 8, 60000, positions, 0)),
        TZ_WIDE_PAIR("TableReadCubicFixedF", TableReadCubicFixedF, (f0, n, f1 + 8, 60000, positions, 0)),
        TZ_WIDE_PAIR("InterpolateTableCubicBlock", InterpolateTableCubicBlock,
                     (f0, n, f1 + 8, 60000, 1.25, 1.37)),
        TZ_WIDE_PAIR("AddMixTwoRampF", AddMixTwoRampF, (f0, f1, f2, n, 0.5, 1e-4, 0.25, -1e-4)),
        TZ_WIDE_PAIR("StereoPanF", StereoPanF, (f0, out1, f1, f2, n, 0.8f, 0.3f, 0, nullptr)),
        TZ_WIDE_PAIR("StereoPanRampF", StereoPanRampF,
                     (f0, out1, f1, f2, n, 0.8f, 1e-5f, 0.3f, 1e-5f, 0, nullptr)),
        TZ_WIDE_PAIR("StereoWidthF", StereoWidthF, (f0, out1, f1, f2, n, 0.5f, 1)),
        TZ_WIDE_PAIR("StairsArrayF", StairsArrayF, (&stairs, f0, f1, n)),
        TZ_WIDE_PAIR("SineSegmentArrayF", SineSegmentArrayF, (&sine, f0, f1, n)),
        TZ_WIDE_PAIR("PowerCurveArrayF", PowerCurveArrayF, (&power, f0, f1, n)),
        TZ_WIDE_PAIR("ControlPointT6MapF", ControlPointT6MapF, (segment, f0, f1, n)),
        TZ_WIDE_PAIR("ShapingT0ClipWithSquare", ShapingT0ClipWithSquare, (&shaping, f0, signal, n)),
        TZ_WIDE_PAIR("ShapingT4KneeFoldWithSquare", ShapingT4KneeFoldWithSquare, (&shaping, f0, signal, n)),
        TZ_WIDE_PAIR("ProcessSectionF", ProcessSectionF, (&sections[0], &states[0], f1, f0, n)),
        TZ_WIDE_PAIR("ProcessCascadeBlocksD", ProcessCascadeBlocksD,
                     (sections, states, 8, d1, aligned, n, 1)),
    };
}
#undef TZ_WIDE_PAIR

// Collects the best rate of every benchmark by its name while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            double& best = rates[run.run_name.function_name + "/" + run.run_name.args];
            if (it->second.value > best) best = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

// Bytes a copy of one element touches: read once, written once.
double CopyBytes(const char* peer) {
    return 2.0 * (std::string(peer) == "memcpy64" ? sizeof(double) : sizeof(float));
}

std::string Name(const char* kernel, const char* body, int64_t n) {
    return std::string(kernel) + "/" + body + "/" + std::to_string(n);
}

// The two sides of a row in alternating rounds (A B, then B A), each round
// about a millisecond of calls: the median of the rounds' ratios (b's time
// over a's) and their range. The row's own measurement takes each side's best
// of eight turns of a fiftieth of a second; here a change of the shared
// machine's load reaches both sides of a round alike.
struct PairedRatio {
    double median, low, high;
};
PairedRatio MeasurePaired(const Job& a, const Job& b, int32_t n) {
    constexpr int kRounds = 21;
    const int64_t calls = std::max<int64_t>(1, 8000000 / n);
    auto time = [&](const Job& job) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < calls; ++i) {
            job(n);
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ratios;
    for (int r = 0; r < kRounds; ++r) {
        double ta, tb;
        if (r % 2 == 0) {
            ta = time(a);
            tb = time(b);
        } else {
            tb = time(b);
            ta = time(a);
        }
        ratios.push_back(tb / ta);
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[kRounds / 2], ratios.front(), ratios.back()};
}

// Two bodies of one row, each on the cache-resident sizes, named
// "<row>/<label>/<n>".
void AddCacheResidentPair(const std::string& row, const std::pair<const char*, Job>& first,
                          const std::pair<const char*, Job>& second, double minTime) {
    for (const auto& [label, run] : {first, second}) {
        const Job job = run;
        benchmark::RegisterBenchmark((row + "/" + label).c_str(),
                                     [job](benchmark::State& s) { Measure(s, job); })
            ->Arg(kCacheResident[0])
            ->Arg(kCacheResident[1])
            ->MinTime(minTime);
    }
}

// Two bodies of one row on the cache-resident sizes in alternating turns (A B,
// B A, ...) of a fiftieth of a second each, registered under one name a side
// so that the collector keeps each side's best turn. One tenth of a second a
// side, one after the other, gave each side whatever the processor's
// neighbours did in its own moment: the same body read 78 or 118 ns at 1,024
// elements a few seconds apart.
void AddAlternatingPair(const std::string& row, const std::pair<const char*, Job>& first,
                        const std::pair<const char*, Job>& second) {
    constexpr int kTurns = 8;
    for (int64_t n : kCacheResident) {
        for (int turn = 0; turn < kTurns; ++turn) {
            for (int side = 0; side < 2; ++side) {
                const auto& [label, run] = (side == 0) == (turn % 2 == 0) ? first : second;
                const Job job = run;
                benchmark::RegisterBenchmark((row + "/" + label).c_str(),
                                             [job](benchmark::State& s) { Measure(s, job); })
                    ->Arg(n)
                    ->MinTime(0.02);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int32_t level = GetCPULevel();
    const std::vector<Kernel> kernels = Kernels();
    float* src = Data().Get<float>(1);
    float* dst = Data().Get<float>(0);
    const Job copy32 = [=](int32_t n) { std::memcpy(dst, src, sizeof(float) * (size_t)n); };
    const Job copy64 = [=](int32_t n) { std::memcpy(dst, src, sizeof(double) * (size_t)n); };
    auto add = [](const std::string& name, Job run) {
        benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& s) { Measure(s, run); })
            ->RangeMultiplier(4)
            ->Range(kSmallest, kLargest)
            ->MinTime(0.1);
    };
    for (const Kernel& k : kernels) {
        for (const Body& b : k.bodies) {
            if (level < b.level) {
                std::printf("skipped %s/%s: processor level %d\n", k.name, b.label, level);
                continue;
            }
            add("Kernel/" + std::string(k.name) + "/" + b.label, b.run);
        }
        // The copy right after the kernel it is compared with: the memory
        // bandwidth left by other work on the machine drifts over minutes.
        add("Kernel/" + std::string(k.name) + "/copy", std::string(k.peer) == "memcpy64" ? copy64 : copy32);
    }
    const std::vector<Sequential> sequential = SequentialKernels();
    for (const Sequential& k : sequential) {
        add("Kernel/" + std::string(k.name) + "/plain", k.plain);
        add("Kernel/" + std::string(k.name) + "/bound", k.bound);
    }
    for (const Row& row : SingleSizeRows()) {
        if (level < row.level) continue;
        const Job run = row.run;
        benchmark::RegisterBenchmark(row.name.c_str(), [run](benchmark::State& s) { Measure(s, run); })
            ->Arg(row.n)
            ->MinTime(0.1);
    }

    const std::vector<CompilerPeer> compilerPeers =
        level >= 8 ? CompilerPeers() : std::vector<CompilerPeer>();
    for (const CompilerPeer& p : compilerPeers)
        AddAlternatingPair("Compiler/" + std::string(p.name), {"avx2", p.avx2}, {"o3loop", p.o3});

    const std::vector<WidePair> widePairs = level > 8 ? WidePairs() : std::vector<WidePair>();
    for (const WidePair& p : widePairs)
        AddCacheResidentPair("Wide/" + std::string(p.name), {"avx2", p.avx2}, {"avx512", p.avx512}, 0.05);

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    auto rate = [&](const char* kernel, const char* body, int64_t n) {
        const auto it = collector.rates.find(Name(("Kernel/" + std::string(kernel)).c_str(), body, n));
        return it == collector.rates.end() ? 0.0 : it->second;
    };
    // Per kernel and size: elements per second of both bodies, their ratio,
    // and the AVX2 body against the copy (bytes touched, then elements).
    std::printf("\n%-14s %9s %10s %10s %8s %10s %10s\n", "kernel", "elements", "generic/s", "avx2/s",
                "avx2/gen", "copy bytes", "copy elem");
    for (const Kernel& k : kernels) {
        for (int64_t n = kSmallest; n <= kLargest; n *= 4) {
            const double generic = rate(k.name, "generic", n), avx2 = rate(k.name, "avx2", n);
            const double copy = rate(k.name, "copy", n);
            const double copyBytes = copy * CopyBytes(k.peer);
            std::printf("%-14s %9lld %9.3gG %9.3gG %8.2f %10.2f %10.2f\n", k.name, (long long)n,
                        generic / 1e9, avx2 / 1e9, generic > 0 ? avx2 / generic : 0.0,
                        copyBytes > 0 ? avx2 * k.bytesTouched / copyBytes : 0.0,
                        copy > 0 ? avx2 / copy : 0.0);
        }
    }
    std::printf("\n");
    for (const Kernel& k : kernels) {
        for (int64_t n : kCacheResident) {
            const double generic = rate(k.name, "generic", n), avx2 = rate(k.name, "avx2", n);
            if (generic > 0 && avx2 > 0) {
                std::printf("RATIO %s_avx2_vs_generic_%lld %.2f (target %g)\n", k.name, (long long)n,
                            avx2 / generic, k.target);
            }
        }
        if (k.alsoAt > 0) {
            const double generic = rate(k.name, "generic", k.alsoAt), avx2 = rate(k.name, "avx2", k.alsoAt);
            if (generic > 0 && avx2 > 0) {
                std::printf("RATIO %s_avx2_vs_generic_%lld %.2f (target %g)\n", k.name, (long long)k.alsoAt,
                            avx2 / generic, k.alsoTarget);
            }
        }
        const double avx2 = rate(k.name, "avx2", kLargest), copy = rate(k.name, "copy", kLargest);
        if (avx2 > 0 && copy > 0) {
            const double copyBytes = copy * CopyBytes(k.peer);
            std::printf("RATIO %s_avx2_vs_%s_bytes_16M %.2f (target 0.8; elements %.2f)\n", k.name, k.peer,
                        avx2 * k.bytesTouched / copyBytes, avx2 / copy);
        }
    }
    for (const Sequential& k : sequential) {
        for (int64_t n : kCacheResident) {
            const double plain = rate(k.name, "plain", n), bound = rate(k.name, "bound", n);
            if (plain > 0 && bound > 0) {
                std::printf("RATIO %s_bound_vs_plain_loop_%lld %.2f (target 0.9)\n", k.name, (long long)n,
                            bound / plain);
            }
        }
    }
    for (const RowRatio& r : SingleSizeRatios()) {
        const std::string args = "/" + std::to_string(r.n);
        const auto num = collector.rates.find(r.numerator + args),
                   den = collector.rates.find(r.denominator + args);
        if (num != collector.rates.end() && den != collector.rates.end() && den->second > 0) {
            std::printf("RATIO %s %.2f (target %g)\n", r.label, num->second * r.scale / den->second,
                        r.target);
        }
    }
    for (const CompilerPeer& p : compilerPeers) {
        for (int64_t n : kCacheResident) {
            const std::string at = "/" + std::to_string(n);
            const auto avx2 = collector.rates.find("Compiler/" + std::string(p.name) + "/avx2" + at);
            const auto o3 = collector.rates.find("Compiler/" + std::string(p.name) + "/o3loop" + at);
            if (avx2 != collector.rates.end() && o3 != collector.rates.end() && o3->second > 0) {
                std::printf("RATIO %s_avx2_vs_o3_avx2_loop_%lld %.2f (target 1.0; %s%s%s)\n", p.name,
                            (long long)n, avx2->second / o3->second, p.family, *p.why ? ": " : "", p.why);
                const PairedRatio paired = MeasurePaired(p.avx2, p.o3, (int32_t)n);
                std::printf("  paired %s_%lld %.2f (median of alternating rounds, %.2f .. %.2f)\n", p.name,
                            (long long)n, paired.median, paired.low, paired.high);
            }
        }
    }
    for (const WidePair& p : widePairs) {
        for (int64_t n : kCacheResident) {
            const auto wide =
                collector.rates.find("Wide/" + std::string(p.name) + "/avx2/" + std::to_string(n));
            const auto widest =
                collector.rates.find("Wide/" + std::string(p.name) + "/avx512/" + std::to_string(n));
            if (wide != collector.rates.end() && widest != collector.rates.end() && wide->second > 0) {
                std::printf("%s_avx512_vs_avx2_%lld %.2f (for reference)\n", p.name, (long long)n,
                            widest->second / wide->second);
            }
        }
    }
    return 0;
}
