#pragma once
// The conversion of interleaved integer or floating-point sample bytes
// (little-endian) into a buffer's planar float channels.

#include <cstdint>

class ZAudioSamples;

struct ZSampleEncoding {
    int32_t bits = 16;
    bool isFloat = false;
    // 8-bit samples are signed (AIFF) instead of unsigned with offset 127 (WAVE).
    bool signed8 = false;
};

// See ZAudioSamples::ConvertInterleaved.
void ConvertInterleavedSamples(ZAudioSamples& samples, const uint8_t* bytes, int64_t byteCount,
                               const ZSampleEncoding& encoding, int32_t channelCount, int32_t skipped,
                               int32_t start);
