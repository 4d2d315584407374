/*
 * Copies pixel runs with 16-byte streaming stores and picks a run copy by processor level and, for
 * the 64-byte bodies, by vendor.
 */
#include "gui/sdl/ZSurfaceRows.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "base/ZProcessorLevel.h"

// Four vectors a step, the source fetched past the cache levels it would
// only crowd, keep the loads ahead of the stores.
void surfacerows::StreamSse2(uint8_t* to, const uint8_t* from, size_t bytes) {
    // Bytes up to the next 16-byte boundary of the destination, since _mm_stream_si128 faults on
    // an unaligned address. An address ending in 5 gives 11, an aligned one 0; a shorter run is
    // copied whole here. The source may stay unaligned, hence the loadu loads.
    const size_t head = std::min(bytes, (size_t)((16 - ((uintptr_t)to & 15)) & 15));
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 64 <= bytes; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(from + i), _MM_HINT_NTA);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    // At most three whole vectors are left here, and the memcpy below takes the last 0 to 15
    // bytes.
    for (; i + 16 <= bytes; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    std::memcpy(to + i, from + i, bytes - i);
}

ZSurfaceRunCopy* StreamingRunCopyFor(int32_t level, const ZCPUIDSource& source) {
    if (level <= 8) return surfacerows::StreamSse2;
    // CPUID leaf 0 gives the vendor name in the order EBX, EDX, ECX, four characters each with the
    // first in the lowest byte.
    const ZCPUIDRegisters vendor = source.Query(0, 0);
    const bool intel =
        vendor.ebx == 0x756e6547u && vendor.edx == 0x49656e69u && vendor.ecx == 0x6c65746eu; // GenuineIntel
    return intel ? surfacerows::StreamAvx512Pages : surfacerows::StreamAvx512;
}

ZSurfaceRunCopy* StreamingRunCopyForLevel(int32_t level) {
    return StreamingRunCopyFor(level, GetNativeCPUIDSource());
}
