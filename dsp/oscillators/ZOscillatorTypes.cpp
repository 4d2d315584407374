// The type table of RenderOscillatorType. Each transformation kernel takes
// its slot here when it is built; an empty slot renders nothing.

#include "dsp/oscillators/ZOscillatorBlock.h"
#include "dsp/oscillators/ZPhaseBends.h"
#include "dsp/oscillators/ZWaveTransforms.h"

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
    &OscillatorType14, // 14
    &OscillatorType15, // 15
    &OscillatorType16, // 16
    &OscillatorType17, // 17
    &OscillatorType18, // 18
    &OscillatorType19, // 19
    &OscillatorType20, // 20
    &OscillatorType21, // 21
    &OscillatorType22, // 22
    &OscillatorType23, // 23

    // Product with a phase-shifted reading.
    &OscillatorType24, // 24

    // Self-modulating transformations.
    &OscillatorType25, // 25
    &OscillatorType26, // 26
    &OscillatorType27, // 27
    &OscillatorType28, // 28
    &OscillatorType29, // 29
};

} // namespace

ZKernel<ZOscillatorTypeKernel>* OscillatorTypeKernel(uint32_t type) {
    return type >= 1 && type < (uint32_t)kOscillatorTypeCount ? kTypeKernels[type] : nullptr;
}
