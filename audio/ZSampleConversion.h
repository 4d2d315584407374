#pragma once
// The conversion of interleaved integer or floating-point sample bytes
// (little-endian) into a buffer's planar float channels.

#include <cstdint>

class ZAudioSamples;
class ZStream;

struct ZSampleEncoding {
    int32_t bits = 16;
    bool isFloat = false;
    // 8-bit samples are signed (AIFF) instead of unsigned with offset 127 (WAVE).
    bool signed8 = false;
    // Samples stored most significant byte first (AIFF).
    bool bigEndian = false;
};

// See ZAudioSamples::ConvertInterleaved; sizeFirst sizes the buffer to the
// whole frames present before converting them to the channels from start on.
void ConvertInterleavedSamples(ZAudioSamples& samples, const uint8_t* bytes, int64_t byteCount,
                               const ZSampleEncoding& encoding, int32_t channelCount, int32_t skipped,
                               int32_t start, bool sizeFirst);

// Reads up to byteCount bytes of interleaved frames of fileChannels samples
// from the stream in blocks of whole frames and converts each block into the
// buffer's channels, which the caller has sized. Stops at the first short
// read; returns the bytes read.
int64_t ReadInterleavedSamples(ZAudioSamples& samples, ZStream& stream, int64_t byteCount,
                               const ZSampleEncoding& encoding, int32_t fileChannels);
