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
    for (; i + 256 <= bytes; i += 256) {
        const __m512i a = _mm512_loadu_si512(from + i);
        const __m512i b = _mm512_loadu_si512(from + i + 64);
        const __m512i c = _mm512_loadu_si512(from + i + 128);
        const __m512i d = _mm512_loadu_si512(from + i + 192);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), a);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i + 64), b);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i + 128), c);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i + 192), d);
    }
    for (; i + 64 <= bytes; i += 64)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), _mm512_loadu_si512(from + i));
    std::memcpy(to + i, from + i, bytes - i);
}
