#pragma once
// The shared random generator: one drand48 step over a 48-bit state.

#include <atomic>
#include <cstdint>

// The shared state, seeded at start-up from the millisecond counter so that
// runs started at different times differ. Threads read and replace it without
// a lock; the atomic only keeps each access whole.
extern std::atomic<uint64_t> RandomState;

// One step on a caller's state: s = (s * 0x5DEECE66D + 11) mod 2^48; the
// result is bits 16 to 47 of the new state.
inline uint32_t StepRandom(uint64_t& state) {
    state = (state * 0x5DEECE66Dull + 11) & 0xFFFFFFFFFFFFull;
    return (uint32_t)(state >> 16);
}

// One step of the shared generator.
uint32_t NextRandom();
