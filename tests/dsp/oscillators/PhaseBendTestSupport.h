#pragma once
// Every body of the phase bends (dsp/oscillators/ZPhaseBends.h), the
// emulated AVX-512 ones included, for the oscillator tests.

#include <type_traits>
#include <vector>

#include "dsp/oscillators/ZPhaseBends.h"
#include "tests/dsp/KernelTestSupport.h"

// The AVX-512 bodies built on the emulation layer (ZPhaseBends_avx512_testlib.cpp).
namespace kernels::avx512_emulated {
#define TZ_PHASE_BEND_EMULATED(Type, Name) Type Name;
TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_EMULATED)
#undef TZ_PHASE_BEND_EMULATED
} // namespace kernels::avx512_emulated

namespace phase_bend_test {

template <class F> F* EmulatedBend(const ZKernel<F>& kernel) {
#define TZ_PHASE_BEND_MATCH(Type, Name)                                                                      \
    if constexpr (std::is_same_v<F, Type>) {                                                                 \
        if (&kernel == &::Name) return &kernels::avx512_emulated::Name;                                      \
    }
    TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_MATCH)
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

} // namespace phase_bend_test
