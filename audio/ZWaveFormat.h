#pragma once
// Byte-order helpers of the audio readers and the RIFF/WAVE header check
// shared by the sample reader and the chunk list.

#include <cstdint>

class ZStream;

inline uint32_t ReadLE32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline uint16_t ReadLE16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}
inline uint32_t ReadBE32(const uint8_t* p) {
    return (uint32_t)p[3] | (uint32_t)p[2] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[0] << 24;
}
inline uint16_t ReadBE16(const uint8_t* p) {
    return (uint16_t)(p[1] | p[0] << 8);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

// Reads the 12-byte "RIFF" .. "WAVE" header or throws the reader's message.
void ReadWaveHeader(ZStream& stream);

// The bytes a stream still holds after its position.
int64_t BytesLeft(ZStream& stream);

// The 80-bit IEEE extended value of AIFF (big-endian) as a double; the
// exponent 32767 gives a quiet NaN.
double ExtendedToDouble(const uint8_t* tenBytes);
