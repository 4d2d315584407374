// The type table of RenderOscillatorType. Each transformation kernel takes
// its slot here when it is built; an empty slot renders nothing.

#include "dsp/oscillators/ZOscillatorBlock.h"
#include "dsp/oscillators/ZPhaseBends.h"

namespace {

// Slot n holds the kernel of type n. Type 0 has kernels of its own signature
// (OscillatorType0 and OscillatorType0B), dispatched apart.
ZKernel<ZOscillatorTypeKernel>* const kTypeKernels[kOscillatorTypeCount] = {
    nullptr, // 0
    // Phase bends, sync, sine sync, power bend, phase offset, split read.
    &OscillatorType1,  // 1
    &OscillatorType2,  // 2
    &OscillatorType3,  // 3
    &OscillatorType4,  // 4
    &OscillatorType5,  // 5
    &OscillatorType6,  // 6
    &OscillatorType7,  // 7
    &OscillatorType8,  // 8
    &OscillatorType9,  // 9
    &OscillatorType10, // 10
    &OscillatorType11, // 11
    &OscillatorType12, // 12
    &OscillatorType13, // 13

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
    &OscillatorType24, // 24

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
