// The type table of RenderOscillatorType. Each transformation kernel takes
// its slot here when it is built; an empty slot renders nothing.

#include "dsp/oscillators/ZOscillatorBlock.h"

namespace {

// Slot n holds the kernel of type n. Type 0 has kernels of its own signature
// (OscillatorType0 and OscillatorType0B), dispatched apart.
ZKernel<ZOscillatorTypeKernel>* const kTypeKernels[kOscillatorTypeCount] = {
    nullptr, // 0
    // Phase bends, sync, sine sync, power bend, phase offset, split read.
    nullptr, // 1
    nullptr, // 2
    nullptr, // 3
    nullptr, // 4
    nullptr, // 5
    nullptr, // 6
    nullptr, // 7
    nullptr, // 8
    nullptr, // 9
    nullptr, // 10
    nullptr, // 11
    nullptr, // 12
    nullptr, // 13

    // Mirrored bends, reversed blend, sign flip, amplitude transformations.
    nullptr, // 14
    nullptr, // 15
    nullptr, // 16
    nullptr, // 17
    nullptr, // 18
    nullptr, // 19
    nullptr, // 20
    nullptr, // 21
    nullptr, // 22
    nullptr, // 23

    // Product with a phase-shifted reading.
    nullptr, // 24

    // Self-modulating transformations.
    nullptr, // 25
    nullptr, // 26
    nullptr, // 27
    nullptr, // 28
    nullptr, // 29
};

} // namespace

ZKernel<ZOscillatorTypeKernel>* OscillatorTypeKernel(uint32_t type) {
    return type >= 1 && type < (uint32_t)kOscillatorTypeCount ? kTypeKernels[type] : nullptr;
}
