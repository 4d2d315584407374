#pragma once
// Wavetables against guard pages and every body of the oscillator kernels,
// for the oscillator tests.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dsp/oscillators/ZOscillatorKernels.h"
#include "tests/dsp/KernelTestSupport.h"

// The AVX-512 bodies built on the emulation layer (ZOscillatorKernels_avx512_testlib.cpp).
namespace kernels::avx512_emulated {
#define TZ_OSCILLATOR_EMULATED(Type, Name) Type Name;
TZ_OSCILLATOR_KERNELS(TZ_OSCILLATOR_EMULATED)
#undef TZ_OSCILLATOR_EMULATED
} // namespace kernels::avx512_emulated

namespace oscillator_test {

enum class TableKind { Sine, Ramp, Constant };

// The 8195 floats of a table (guards at -1, 8192 and 8193 set periodically)
// with an inaccessible page right before the first guard or right after the
// last one.
class GuardedTable {
public:
    GuardedTable(TableKind kind, bool againstEnd, float constant = 0.375f)
        : region_(sizeof(float) * kWavetableStorage) {
        storage_ = region_.Place<float>(kWavetableStorage, againstEnd);
        float* t = storage_ + 1;
        for (int32_t i = 0; i < kWavetableLength; ++i) {
            switch (kind) {
            case TableKind::Sine:
                t[i] = (float)std::sin(2 * M_PI * i / kWavetableLength);
                break;
            case TableKind::Ramp:
                t[i] = (float)i / kWavetableLength;
                break;
            case TableKind::Constant:
                t[i] = constant;
                break;
            }
        }
        t[-1] = t[kWavetableLength - 1];
        t[kWavetableLength] = t[0];
        t[kWavetableLength + 1] = t[1];
        state_.Table = t;
    }
    const ZOscillatorState& State() const { return state_; }
    const float* T() const { return state_.Table; }

private:
    kt::GuardedRegion region_;
    float* storage_ = nullptr;
    ZOscillatorState state_;
};

template <class F> F* Emulated(const ZKernel<F>& kernel) {
#define TZ_OSCILLATOR_MATCH(Type, Name)                                                                      \
    if constexpr (std::is_same_v<F, Type>) {                                                                 \
        if (&kernel == &::Name) return &kernels::avx512_emulated::Name;                                      \
    }
    TZ_OSCILLATOR_KERNELS(TZ_OSCILLATOR_MATCH)
#undef TZ_OSCILLATOR_MATCH
    return nullptr;
}

// Every body this processor can run, the generic one first, the emulated
// AVX-512 one last.
template <class F> std::vector<kt::NamedBody<F>> AllBodies(const ZKernel<F>& kernel) {
    return kt::AllBodies(kernel, Emulated(kernel));
}
template <class F> std::vector<kt::NamedBody<F>> WideBodies(const ZKernel<F>& kernel) {
    return kt::WideBodies(kernel, Emulated(kernel));
}

// The counts the body comparisons run: around every block width.
inline std::vector<int32_t> BlockCounts() {
    std::vector<int32_t> counts;
    for (int32_t n = 1; n <= 17; ++n)
        counts.push_back(n);
    for (int32_t n : {31, 32, 33, 255, 256, 257, 1024, 1025})
        counts.push_back(n);
    return counts;
}

// A fused and a plain evaluation of the same interpolation on table values
// of magnitude up to 1.
inline bool CloseAsFused(double ref, double out) {
    if (std::isnan(ref) || std::isnan(out)) return std::isnan(ref) && std::isnan(out);
    return std::fabs(ref - out) <= 8 * 1.1920929e-7;
}

} // namespace oscillator_test
