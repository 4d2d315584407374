#pragma once
// Every body of the phase bends (dsp/oscillators/ZPhaseBends.h) and of the
// wave transforms (dsp/oscillators/ZWaveTransforms.h), the emulated AVX-512
// ones included, for the oscillator tests.

#include <random>
#include <type_traits>
#include <vector>

#include "dsp/oscillators/ZPhaseBends.h"
#include "dsp/oscillators/ZWaveTransforms.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/dsp/oscillators/WavetableTestSupport.h"

// The AVX-512 bodies built on the emulation layer (ZPhaseBends_avx512_testlib.cpp,
// ZWaveTransforms_avx512_testlib.cpp).
namespace kernels::avx512_emulated {
#define TZ_PHASE_BEND_EMULATED(Type, Name) Type Name;
TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_EMULATED)
TZ_WAVE_TRANSFORM_KERNELS(TZ_PHASE_BEND_EMULATED)
#undef TZ_PHASE_BEND_EMULATED
} // namespace kernels::avx512_emulated

namespace phase_bend_test {

template <class F> F* EmulatedBend(const ZKernel<F>& kernel) {
#define TZ_PHASE_BEND_MATCH(Type, Name)                                                                      \
    if constexpr (std::is_same_v<F, Type>) {                                                                 \
        if (&kernel == &::Name) return &kernels::avx512_emulated::Name;                                      \
    }
    TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_MATCH)
    TZ_WAVE_TRANSFORM_KERNELS(TZ_PHASE_BEND_MATCH)
#undef TZ_PHASE_BEND_MATCH
    return nullptr;
}

// Every body this processor can run, the generic one first, the emulated
// AVX-512 one last.
template <class F> std::vector<kt::NamedBody<F>> AllBendBodies(const ZKernel<F>& kernel) {
    return kt::AllBodies(kernel, EmulatedBend(kernel));
}
template <class F> std::vector<kt::NamedBody<F>> WideBendBodies(const ZKernel<F>& kernel) {
    return kt::WideBodies(kernel, EmulatedBend(kernel));
}

// Phases over the period, the ends and the middle among them.
inline std::vector<float> Phases(int32_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> phase(0.0f, 1.0f);
    std::vector<float> phases(count);
    for (float& p : phases)
        p = phase(rng);
    const float ends[] = {0.0f, 1.0f, 0.5f, 0.25f, 0.75f};
    for (int32_t i = 0; i < count && i < 5; ++i)
        phases[i] = ends[i];
    return phases;
}

// A type kernel with the phases and a constant shape, for one body.
inline void RunType(ZOscillatorTypeKernel* body, const oscillator_test::GuardedTable& table,
                    std::vector<float>& out, const std::vector<float>& phases, float s, bool cubic = false) {
    out.assign(phases.size(), 0.0f);
    body(table.State(), out.data(), phases.data(), &s, 30, (int32_t)phases.size(), cubic);
}

} // namespace phase_bend_test
