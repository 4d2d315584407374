// Two 32-byte streaming stores a line: a line is handed to memory whole
// sooner than from four 16-byte pieces.

#include <immintrin.h>

#include <cstring>

#include "gui/sdl/ZSurfaceRows.h"

void surfacerows::StreamAvx2(uint8_t* to, const uint8_t* from, size_t bytes) {
    // No <algorithm> in a wide unit (dsp/ZKernel.h says why).
    size_t head = (32 - ((uintptr_t)to & 31)) & 31;
    if (head > bytes) head = bytes;
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 128 <= bytes; i += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 96));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i + 32), b);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i + 64), c);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i + 96), d);
    }
    for (; i + 32 <= bytes; i += 32)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    std::memcpy(to + i, from + i, bytes - i);
}
