// One 64-byte streaming store a line: the line goes to memory in one piece,
// with no partly filled line waiting for the rest of its stores.

#include <immintrin.h>

#include <cstring>

#include "gui/sdl/ZSurfaceRows.h"

void surfacerows::StreamAvx512(uint8_t* to, const uint8_t* from, size_t bytes) {
    // No <algorithm> in a wide unit (dsp/ZKernel.h says why).
    size_t head = (64 - ((uintptr_t)to & 63)) & 63;
    if (head > bytes) head = bytes;
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 64 <= bytes; i += 64)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), _mm512_loadu_si512(from + i));
    std::memcpy(to + i, from + i, bytes - i);
}

// Four pages at a time, two lines of each in turn, as glibc's large copies
// do: a whole frame took about a tenth less time on Intel's processors that
// way, and a third more on AMD's.
void surfacerows::StreamAvx512Pages(uint8_t* to, const uint8_t* from, size_t bytes) {
    size_t head = (64 - ((uintptr_t)to & 63)) & 63;
    if (head > bytes) head = bytes;
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 4 * 4096 <= bytes; i += 4 * 4096)
        for (size_t o = 0; o < 4096; o += 128)
            for (size_t p = 0; p < 4 * 4096; p += 4096) {
                const __m512i a = _mm512_loadu_si512(from + i + p + o);
                const __m512i b = _mm512_loadu_si512(from + i + p + o + 64);
                _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i + p + o), a);
                _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i + p + o + 64), b);
            }
    StreamAvx512(to + i, from + i, bytes - i);
}
