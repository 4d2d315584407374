// Envelopes: ZCompiledEnvelope::RenderF of 8,192 positions over envelopes of
// 4, 16 and 64 segments of mixed shapes, against a loop of GetValue over the
// same positions (the cursor walks forward, one virtual call a value). The
// range form hands each segment's run to its kernel. Target: RenderF at least
// 3x the loop with the AVX2 bodies; the same ratio with every kernel bound to
// its generic body is printed beside it. Best time of the repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "bench/BestTimeReporter.h"
#include "dsp/ZLineSegments.h"
#include "dsp/ZRamps.h"
#include "dsp/ZScaling.h"
#include "dsp/filters/ZControlPoints.h"
#include "dsp/filters/ZSegmentArrays.h"
#include "envelope/ZCompiledEnvelope.h"
#include "envelope/ZEnvelope.h"

namespace {

constexpr int32_t kPositions = 8192;
// Every shape the curve types build, smooth ones and repeating ones.
constexpr int32_t kTypes[] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

std::unique_ptr<ZEnvelope> MakeEnvelope(int32_t segments) {
    auto e = std::make_unique<ZEnvelope>();
    for (int32_t i = 0; i <= segments; ++i) {
        ZEnvelopePoint p((double)i / segments, (i * 37 % 11) / 10.0, 0.3 + (i % 3) * 0.2);
        p.cx = 0.4;
        p.type = kTypes[i % 13];
        e->InsertPoint(e->Count(), p);
    }
    e->Update();
    return e;
}

void BindKernels(int32_t level) {
#define TZ_BIND(type, form, Kernel, wide) ControlPoint##type##form.BindLevel(level);
    TZ_CONTROL_POINT_KERNELS(TZ_BIND)
#undef TZ_BIND
    ControlPointT7RangeD.BindLevel(level);
    ControlPointT7MapD.BindLevel(level);
    ControlPointT8RangeD.BindLevel(level);
    RampF.BindLevel(level);
    RampD.BindLevel(level);
    MulAddScalarF.BindLevel(level);
    StairsArrayF.BindLevel(level);
    StairsArrayD.BindLevel(level);
    SineSegmentArrayF.BindLevel(level);
    SineSegmentArrayD.BindLevel(level);
    PowerCurveArrayF.BindLevel(level);
    PowerCurveArrayD.BindLevel(level);
}

std::vector<float>& Output() {
    static std::vector<float> out(kPositions);
    return out;
}

void Render(benchmark::State& state, int32_t segments, int32_t level) {
    BindKernels(level);
    auto envelope = MakeEnvelope(segments);
    ZCompiledEnvelope compiled(*envelope);
    float* out = Output().data();
    for (auto _ : state) {
        compiled.Build(*envelope);
        compiled.RenderF(out, 0, 1.0 / kPositions, kPositions);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}

void Loop(benchmark::State& state, int32_t segments) {
    auto envelope = MakeEnvelope(segments);
    ZCompiledEnvelope compiled(*envelope);
    float* out = Output().data();
    for (auto _ : state) {
        compiled.Build(*envelope);
        for (int32_t i = 0; i < kPositions; ++i)
            out[i] = (float)compiled.GetValue(i * (1.0 / kPositions));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}

} // namespace

int main(int argc, char** argv) {
    const int32_t level = GetCPULevel();
    const int32_t sizes[] = {4, 16, 64};
    for (int32_t n : sizes) {
        const std::string suffix = "/" + std::to_string(n);
        benchmark::RegisterBenchmark(("GetValueLoop" + suffix).c_str(), Loop, n)->MinTime(0.1);
        benchmark::RegisterBenchmark(("RenderF_generic" + suffix).c_str(), Render, n, 0)->MinTime(0.1);
        if (level >= 8)
            benchmark::RegisterBenchmark(("RenderF_avx2" + suffix).c_str(), Render, n, 8)->MinTime(0.1);
    }
    if (level < 8) std::printf("skipped the AVX2 bodies: processor level %d\n", level);
    benchmark::Initialize(&argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    BindKernels(level);

    std::printf("\n");
    for (int32_t n : sizes) {
        const std::string suffix = "/" + std::to_string(n);
        const double loop = reporter.Best("GetValueLoop" + suffix);
        const double generic = reporter.Best("RenderF_generic" + suffix);
        const double wide = reporter.Best("RenderF_avx2" + suffix);
        if (loop > 0 && wide > 0)
            std::printf("RATIO envelope_RenderF_avx2_vs_GetValue_%d %.2f (target 3)\n", n, loop / wide);
        if (loop > 0 && generic > 0)
            std::printf("RATIO envelope_RenderF_generic_vs_GetValue_%d %.2f (target -)\n", n, loop / generic);
    }
    return 0;
}
