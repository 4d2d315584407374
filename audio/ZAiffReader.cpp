// The AIFF and AIFF-C reader: "COMM" and "SSND", big-endian samples or the
// little-endian "sowt" variant, and the float types of AIFF-C.

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "audio/ZSampleConversion.h"
#include "audio/ZWaveFormat.h"
#include "io/ZStream.h"

// Decodes the 80-bit extended float: a sign bit, 15 exponent bits and a 64-bit mantissa whose top
// bit is the whole part. With the bias of 16383, the upper mantissa word scales by e - 16383 - 31
// and the lower by e - 16383 - 63. For 44100, e is 16398 and hi is 0xAC440000, so hi times 2^-16
// gives 0xAC44, which is 44100.
double ExtendedToDouble(const uint8_t* b) {
    const bool negative = (b[0] & 0x80) != 0;
    const int32_t e = (int32_t)((b[0] & 0x7F) << 8 | b[1]);
    const uint32_t hi = ReadBE32(b + 2), lo = ReadBE32(b + 6);
    double v;
    if (e == 0 && hi == 0 && lo == 0)
        v = 0.0;
    else if (e == 32767)
        v = std::nan("");
    else
        v = std::ldexp((double)hi, e - 16414) + std::ldexp((double)lo, e - 16446);
    return negative ? -v : v;
}

namespace {

[[noreturn]] void ThrowNotAiff() {
    ThrowInvalidAudioFile("The stream is not an AIFF standard file.");
}

void ReadRequired(ZStream& stream, void* buffer, int64_t count) {
    if (stream.Read(buffer, count) < count) ThrowStreamReadError();
}

struct AiffFormat {
    bool seen = false;
    bool littleEndian = false;
    bool isFloat = false;
};

AiffFormat ReadCommonChunk(ZStream& stream, uint32_t size, ZAudioSamples& s) {
    if (size < 18) ThrowNotAiff();
    uint8_t c[22];
    // Of these 18 bytes the channel count (0), the bit depth (6) and the rate (8) are used; the
    // frame count at 2 is passed over, since LoadAIFF works out the length from the sound chunk.
    ReadRequired(stream, c, 18);
    // The compression type of AIFF-C; in a plain AIFF file the bytes of
    // whatever follows, given back below.
    const int64_t typeBytes = stream.Read(c + 18, 4);
    AiffFormat format;
    format.seen = true;
    s.ChannelCount = (int16_t)ReadBE16(c);
    s.BitsPerSample = (int16_t)ReadBE16(c + 6);
    const double rate = ExtendedToDouble(c + 8);
    // The negated comparison also rejects NaN, which ExtendedToDouble returns for the highest
    // exponent. The lower bound of 8 bits keeps the frame size in LoadAIFF above zero.
    if (s.ChannelCount <= 0 || s.BitsPerSample < 8 || !(rate > 0.0) || !std::isfinite(rate)) ThrowNotAiff();
    s.SampleRate = std::nearbyint(rate);
    // With fewer than four bytes read, the tail of c is not fully set, so the type is compared
    // only after a full read; otherwise the samples count as big-endian integers.
    if (typeBytes == 4) {
        format.littleEndian = std::memcmp(c + 18, "sowt", 4) == 0;
        format.isFloat = std::memcmp(c + 18, "fl32", 4) == 0 || std::memcmp(c + 18, "FL32", 4) == 0 ||
                         std::memcmp(c + 18, "fl64", 4) == 0 || std::memcmp(c + 18, "FL64", 4) == 0;
    }
    s.SetFlag(ZAudioSamples::kFloatSource, format.isFloat);
    // Moves to the next chunk, counting the pad byte of an odd size and what was already read. A
    // plain chunk of 18 bytes gives 18 - 18 - 4 = -4, a step back; one of 24 bytes gives 2, a step
    // forward.
    stream.Seek((((int64_t)size + 1) & ~int64_t(1)) - 18 - typeBytes, 1);
    return format;
}

} // namespace

// Walks the chunks up to the sound data and stops there, so the common chunk has to come first. A
// file that ends before any sound chunk fails in ReadRequired.
void ZAudioSamples::LoadAIFF(ZStream& stream) {
    Clear();
    uint8_t h[12];
    if (stream.Read(h, 4) < 4 || std::memcmp(h, "FORM", 4) != 0) ThrowNotAiff();
    ReadRequired(stream, h + 4, 8);
    if (std::memcmp(h + 8, "AIFC", 4) != 0 && std::memcmp(h + 8, "AIFF", 4) != 0) ThrowNotAiff();
    AiffFormat format;
    uint32_t ssndSize = 0;
    for (;;) {
        uint8_t chunk[8];
        ReadRequired(stream, chunk, 8);
        const uint32_t size = ReadBE32(chunk + 4);
        if (std::memcmp(chunk, "SSND", 4) == 0) {
            ssndSize = size;
            break;
        }
        if (std::memcmp(chunk, "COMM", 4) == 0)
            format = ReadCommonChunk(stream, size, *this);
        else
            stream.Seek(((int64_t)size + 1) & ~int64_t(1), 1);
    }
    if (!format.seen) ThrowNotAiff();
    uint8_t ssnd[8];
    ReadRequired(stream, ssnd, 8);
    const uint32_t offset = ReadBE32(ssnd);
    if (offset > 0) stream.Seek(offset, 1);
    // The chunk size includes the 8 bytes of offset and block size as well as the skipped offset:
    // 4108 with an offset of 100 leaves 4000 sample bytes. The 64-bit type lets a too large offset
    // show as a negative count.
    int64_t count = (int64_t)ssndSize - offset - 8;
    if (count < 0) count = 0;
    // A count beyond the file would fail the read anyway: fail before sizing.
    if (count > BytesLeft(stream)) ThrowInvalidAudioFile("Could not load AIFF samples.");
    ZSampleEncoding encoding;
    encoding.bits = BitsPerSample;
    encoding.isFloat = format.isFloat;
    // AIFF stores 8-bit samples as signed values, unlike WAVE.
    encoding.signed8 = true;
    encoding.bigEndian = !format.littleEndian;
    // Two channels of 16 bits make 4 bytes a frame, so 4000 bytes become 1000 frames.
    const int64_t frameBytes = (int64_t)ChannelCount * (BitsPerSample / 8);
    SetSize(ChannelCount, (int32_t)(count / frameBytes));
    const int64_t got = ReadInterleavedSamples(*this, stream, count, encoding, ChannelCount);
    if (got < count) ThrowInvalidAudioFile("Could not load AIFF samples.");
}
