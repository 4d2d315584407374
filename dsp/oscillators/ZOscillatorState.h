#pragma once
// What a caller hands the oscillator kernels: its one-period wavetable.

#include <cstdint>

// The wavetable's length; the storage holds one guard sample before it and
// two after it (8195 floats from Table - 1).
constexpr int32_t kWavetableLength = 8192;
constexpr int32_t kWavetableStorage = kWavetableLength + 3;

struct ZOscillatorState {
    // Sample 0 of the table; the kernels read nothing else of the record.
    const float* Table = nullptr;
};
