#pragma once
// Rows of bench/oscillator_bench.cpp: every transformation type in
// RenderOscillatorType's table (dsp/oscillators/ZPhaseBends.h and
// ZWaveTransforms.h) over 1,024 samples of a sine table with a per-sample
// shape, the AVX2 body against the generic one. Targets: 4 for types 2, 7,
// 11, 15 and 22, whose generic bodies call exp2, pow or sinf per sample; 2
// for the others.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "bench/BestTimeReporter.h"
#include "dsp/oscillators/ZOscillatorBlock.h"
#include "dsp/oscillators/ZPhaseBends.h"

namespace phase_bend_rows {
namespace {

constexpr int32_t kSamples = 1024;

// The types whose kernels are built.
std::vector<uint32_t> Types() {
    std::vector<uint32_t> types;
    for (uint32_t type = 1; type < (uint32_t)kOscillatorTypeCount; ++type)
        if (OscillatorTypeKernel(type)) types.push_back(type);
    return types;
}

// One period and a bit of phases, a shape sweeping 0 to 1 across the block.
struct Inputs {
    std::vector<float> phases = std::vector<float>(kSamples), shape = std::vector<float>(kSamples);
    Inputs() {
        PhaseRampF(phases.data(), 0.1, 1.3 / kSamples, kSamples);
        for (int32_t i = 0; i < kSamples; ++i)
            shape[i] = (float)i / (kSamples - 1);
    }
};

const Inputs& In() {
    static const Inputs inputs;
    return inputs;
}

std::string RowName(uint32_t type, const char* body) {
    return "Type" + std::to_string(type) + "/" + body + "/" + std::to_string(kSamples);
}

void Register(const ZOscillatorState& table, bool avx2, int repetitions) {
    for (uint32_t type : Types()) {
        const ZKernelBodies<ZOscillatorTypeKernel>& bodies = OscillatorTypeKernel(type)->Bodies();
        auto row = [&table](ZOscillatorTypeKernel* body) {
            return [&table, body](benchmark::State& state) {
                std::vector<float> out(kSamples);
                for (auto _ : state) {
                    body(table, out.data(), In().phases.data(), In().shape.data(), 0, kSamples, false);
                    benchmark::DoNotOptimize(out.data());
                    benchmark::ClobberMemory();
                }
                state.SetItemsProcessed(state.iterations() * kSamples);
            };
        };
        benchmark::RegisterBenchmark(RowName(type, "generic").c_str(), row(bodies.generic))
            ->Repetitions(repetitions);
        if (avx2) {
            benchmark::RegisterBenchmark(RowName(type, "avx2").c_str(), row(bodies.avx2))
                ->Repetitions(repetitions);
        }
        // The body a processor with AVX-512 binds (no target).
        if (GetCPULevel() > 8 && bodies.avx512) {
            benchmark::RegisterBenchmark(RowName(type, "avx512").c_str(), row(bodies.avx512))
                ->Repetitions(repetitions);
        }
    }
}

void PrintRatios(const BestTimeReporter& reporter) {
    for (uint32_t type : Types()) {
        const double generic = reporter.Best(RowName(type, "generic")),
                     wide = reporter.Best(RowName(type, "avx2"));
        if (generic <= 0 || wide <= 0) continue;
        const bool library = type == 2 || type == 7 || type == 11 || type == 15 || type == 22;
        std::printf("RATIO oscillator_type%u_avx2_vs_generic_%d %.2f (target %s)\n", type, kSamples,
                    generic / wide, library ? "4" : "2");
        const double widest = reporter.Best(RowName(type, "avx512"));
        if (widest > 0)
            std::printf("oscillator_type%u_avx512_vs_avx2_%d %.2f (for reference)\n", type, kSamples,
                        wide / widest);
    }
}

} // namespace
} // namespace phase_bend_rows
