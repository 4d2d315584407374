// The RIFF/WAVE sample reader.

#include <cstring>

#include "audio/ZAudioSamples.h"
#include "audio/ZSampleConversion.h"
#include "audio/ZWaveFormat.h"
#include "dsp/ZLayouts.h"
#include "io/ZStream.h"

int64_t BytesLeft(ZStream& stream) {
    const int64_t left = stream.GetSize() - stream.GetPosition();
    return left > 0 ? left : 0;
}

// The length after "RIFF" is read but not checked, so a wrong overall length does not stop a load.
// On return the stream stands at the first chunk identifier.
void ReadWaveHeader(ZStream& stream) {
    uint8_t header[12];
    if (stream.Read(header, 12) < 12) ThrowInvalidAudioFile("No WAVe header found.");
    if (std::memcmp(header, "RIFF", 4) != 0) ThrowInvalidAudioFile("The stream is not a RIFF standard file.");
    if (std::memcmp(header + 8, "WAVE", 4) != 0) ThrowInvalidAudioFile("Note a WAVe file.");
}

namespace {

constexpr uint16_t kTagInteger = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

// The state of one WAVE read.
class ZWaveReader {
public:
    void ReadHeader(ZStream& stream);
    void ReadSamples(ZAudioSamples& samples);
    // Channels, width and rate describe samples that can be read.
    bool HasUsableFormat() const { return Channels > 0 && Bits >= 8 && Rate > 0; }

    int32_t IsFloat = 0;
    ZStream* Stream = nullptr;
    int32_t Channels = 0;
    int32_t Bits = 0;
    int32_t DataSize = 0;
    // Data bytes not read yet; a short read sets it to 0, so a further ReadSamples clears the
    // sample.
    int32_t Remaining = 0;
    int32_t Rate = 0;

private:
    void ReadFormatChunk(ZStream& stream);
    void ReadStereoFloat(ZAudioSamples& samples, int64_t& bytesRead);
};

// Walks the chunks and stops on the first byte of the data, where ReadSamples goes on. The format
// chunk has to come before the data. A stream that ends without a data chunk returns normally with
// Stream null and DataSize 0, which loads as an empty sample if a format was read.
void ZWaveReader::ReadHeader(ZStream& stream) {
    Stream = nullptr;
    ReadWaveHeader(stream);
    if (stream.IsEnd()) return;
    for (;;) {
        uint8_t id[4], sizeBytes[4];
        if (stream.Read(id, 4) < 4) ThrowInvalidAudioFile("No chunk identifier found.");
        if (std::memcmp(id, "fmt ", 4) == 0) {
            ReadFormatChunk(stream);
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (stream.Read(sizeBytes, 4) < 4) ThrowInvalidAudioFile("No data chunk length found.");
            const int32_t size = (int32_t)ReadLE32(sizeBytes);
            if (size <= 0) ThrowInvalidAudioFile("Invalid data chunk length.");
            if (!HasUsableFormat()) ThrowInvalidAudioFile("No format chunk found.");
            // A declared size beyond the file sizes nothing: the file cut short
            // reads the same whole frames either way.
            const int64_t left = BytesLeft(stream);
            DataSize = (int32_t)(size < left ? size : left);
            Remaining = DataSize;
            Stream = &stream;
            return;
        } else {
            if (stream.Read(sizeBytes, 4) < 4) ThrowInvalidAudioFile("No unknown chunk length found.");
            const int32_t size = (int32_t)ReadLE32(sizeBytes);
            if (size < -2) ThrowInvalidAudioFile("Invalid unknown chunk length.");
            // Chunks are padded to an even length: size 5 skips 6 bytes, size 4 skips 4. Sizes -1
            // and -2 come out as 0, and the 64-bit sum keeps the largest size from overflowing.
            stream.Seek(((int64_t)size + 1) / 2 * 2, 1);
        }
        if (stream.IsEnd()) return;
    }
}

// Expects the identifier to be consumed already. The 20 bytes are the chunk length and a 16-byte
// body, so offsets into f lie 4 above those in the body.
void ZWaveReader::ReadFormatChunk(ZStream& stream) {
    uint8_t f[20];
    if (stream.Read(f, 20) < 20) ThrowInvalidAudioFile("No format chunk found.");
    const int32_t size = (int32_t)ReadLE32(f);
    if (size < 16) ThrowInvalidAudioFile("No format chunk found.");
    const uint16_t tag = ReadLE16(f + 4);
    int64_t consumed = 16;
    bool isFloat = tag == kTagFloat;
    // An extensible chunk shorter than 40 bytes passes the tag test below and is read as integer.
    if (tag == kTagExtensible && size >= 40) {
        // The sub-format's first word says integer or float.
        uint8_t extension[10];
        if (stream.Read(extension, 10) < 10) ThrowInvalidAudioFile("No format chunk found.");
        consumed += 10;
        const uint16_t subFormat = ReadLE16(extension + 8);
        if (subFormat != kTagInteger && subFormat != kTagFloat)
            ThrowInvalidAudioFile("Invalid WAVe file format tag contents.");
        isFloat = subFormat == kTagFloat;
    } else if (tag != kTagInteger && tag != kTagFloat && tag != kTagExtensible) {
        ThrowInvalidAudioFile("Invalid WAVe file format tag contents.");
    }
    IsFloat = isFloat ? 1 : 0;
    Channels = ReadLE16(f + 6);
    Rate = (int32_t)ReadLE32(f + 8);
    Bits = ReadLE16(f + 18);
    // The rest of the body with its padding: size 18 leaves 2 bytes, an extensible chunk of 40
    // leaves 14 after the 26 consumed.
    const int64_t skip = (((int64_t)size + 1) & ~int64_t(1)) - consumed;
    if (skip != 0) stream.Seek(skip, 1);
}

// Reads up to 512 frames of 8 bytes, which fill the block exactly. Only whole frames are stored,
// while bytesRead also counts a cut last frame.
void ZWaveReader::ReadStereoFloat(ZAudioSamples& samples, int64_t& bytesRead) {
    uint8_t block[4096];
    int32_t done = 0;
    while (done < samples.Length) {
        const int32_t want = samples.Length - done < 512 ? samples.Length - done : 512;
        const int64_t got = Stream->Read(block, (int64_t)want * 8);
        const int32_t whole = (int32_t)(got / 8);
        DeinterleavePairs32(samples.Channel(0) + done, samples.Channel(1) + done, block, whole * 2);
        done += whole;
        bytesRead += got;
        if (got < (int64_t)want * 8) break;
    }
}

void ZWaveReader::ReadSamples(ZAudioSamples& samples) {
    if (Remaining == 0 || !Stream) {
        samples.Clear();
        return;
    }
    const int64_t frameBytes = (int64_t)Channels * (Bits / 8);
    // Limits the read to whole frames: 100 bytes of 24-bit stereo give a Length of 16, so 96 are
    // wanted and 4 stay in Remaining.
    const int64_t wanted = frameBytes * samples.Length < Remaining ? frameBytes * samples.Length : Remaining;
    int64_t got = 0;
    if (IsFloat && Bits == 32 && Channels == 1) {
        got = Stream->Read(samples.Channel(0), wanted);
    } else if (IsFloat && Bits == 32 && Channels == 2 && samples.StoredChannels() == 2) {
        ReadStereoFloat(samples, got);
    } else {
        // Block by block: the whole data never sits in memory twice.
        ZSampleEncoding encoding;
        encoding.bits = Bits;
        encoding.isFloat = IsFloat == 1;
        got = ReadInterleavedSamples(samples, *Stream, wanted, encoding, Channels);
    }
    if (got < wanted) {
        // The division drops a cut last frame: with 6-byte frames, 50 bytes keep 8 frames.
        samples.TruncateLength((int32_t)(got / frameBytes));
        Remaining = 0;
    } else {
        Remaining -= (int32_t)got;
    }
}

} // namespace

void ZAudioSamples::LoadWAV(ZStream& stream) {
    Clear();
    ZWaveReader reader;
    reader.ReadHeader(stream);
    // Not covered by the test in ReadHeader, which a stream without a data chunk never reaches.
    // Zero channels or bits would make frameBytes 0 and the division below invalid.
    if (!reader.HasUsableFormat()) ThrowInvalidAudioFile("No format chunk found.");
    BitsPerSample = reader.Bits;
    SetFlag(kFloatSource, reader.IsFloat == 1);
    const int64_t frameBytes = (int64_t)reader.Channels * (reader.Bits / 8);
    SetFormat(reader.Channels, reader.Rate, (int32_t)(reader.DataSize / frameBytes), false);
    reader.ReadSamples(*this);
}
