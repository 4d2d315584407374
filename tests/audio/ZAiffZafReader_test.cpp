/*
 * Checks the AIFF and ZAF readers on files assembled in memory, so each header field and sample
 * byte is known. Comm and Ssnd build chunks that Form joins into an AIFF file, while Zaf writes a
 * whole ZAF file. LoadAiff and LoadZaf run the reader and return its error text, so an empty
 * string means the load succeeded, and the samples object can then be inspected. Expected values
 * repeat the conversion arithmetic, which lets most comparisons be exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "audio/ZAudioSamples.h"
#include "audio/ZWaveFormat.h"
#include "io/ZMemoryStream.h"
#include "tests/audio/AudioTestUtil.h"

using audiotest::Bytes;
using audiotest::MessageOf;

namespace {

// The 80-bit extended form of a positive integer-valued or halved rate.
std::string Extended(double value) {
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent); // value = m * 2^e, m in [0.5, 1)
    // The fraction is at least 0.5, so scaling by 2^64 sets the top bit, which this format stores
    // explicitly. For 44100, frexp gives about 0.6729 and exponent 16, so the exponent field
    // becomes 16398, or 0x400E.
    const uint64_t bits = (uint64_t)std::ldexp(mantissa, 64);
    Bytes b;
    b.BE16((uint16_t)(16382 + exponent)).BE32((uint32_t)(bits >> 32)).BE32((uint32_t)bits);
    return b.data;
}

std::string Comm(int16_t channels, int16_t bits, double rate, const char* type = nullptr) {
    Bytes b;
    // The body is 2 + 4 + 2 + 10 = 18 bytes, or 22 with a four-letter compression type. The frame
    // count is written as 0, yet the tests expect real lengths, so a reader has to take the length
    // from the sound data.
    b.Text("COMM")
        .BE32(type ? 22 : 18)
        .BE16((uint16_t)channels)
        .BE32(0)
        .BE16((uint16_t)bits)
        .Raw(Extended(rate));
    if (type) b.Text(type);
    return b.data;
}

std::string Ssnd(const std::string& samples, uint32_t declared = 0) {
    Bytes b;
    // The extra 8 bytes are the offset and block size, both 0, so 4 sample bytes declare 12. A
    // declared value of 0 means the real size and therefore cannot be written as such.
    b.Text("SSND").BE32(declared ? declared : (uint32_t)samples.size() + 8).BE32(0).BE32(0).Raw(samples);
    return b.data;
}

std::string Form(const char* type, const std::string& chunks) {
    Bytes b;
    b.Text("FORM").BE32((uint32_t)chunks.size() + 4).Text(type).Raw(chunks);
    return b.data;
}

std::string LoadAiff(ZAudioSamples& s, const std::string& file) {
    ZMemoryStream stream;
    audiotest::Fill(stream, file);
    return MessageOf([&] { s.LoadAIFF(stream); });
}

std::string Zaf(int32_t rate, int32_t channels, int32_t length, float scale, const std::string& samples) {
    Bytes b;
    // The header is 4 + 32 + 4 * 4 + 8 = 60 bytes, with the letters x and y as filler. Samples
    // follow directly.
    b.Text("ZAF1")
        .Raw(std::string(32, 'x'))
        .U32((uint32_t)rate)
        .U32((uint32_t)channels)
        .U32((uint32_t)length);
    uint32_t scaleBits;
    // Copies the bit pattern of the float, so 0.5 is stored as 0x3F000000 instead of being
    // converted to an integer.
    std::memcpy(&scaleBits, &scale, 4);
    b.U32(scaleBits).Raw(std::string(8, 'y')).Raw(samples);
    return b.data;
}

std::string LoadZaf(ZAudioSamples& s, const std::string& file) {
    ZMemoryStream stream;
    audiotest::Fill(stream, file);
    return MessageOf([&] { s.LoadZAF(stream); });
}

} // namespace

TEST(AiffReader, ExtendedRatesRoundToNearestEven) {
    for (double rate : {44100.0, 22050.5, 22051.5, 8000.0}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(ExtendedToDouble(reinterpret_cast<const uint8_t*>(Extended(rate).data())), rate);
        ZAudioSamples s;
        EXPECT_EQ(LoadAiff(s, Form("AIFF", Comm(1, 16, rate) + Ssnd(std::string("\x40\x00", 2)))), "");
        // The halves show the tie rule: 22050.5 goes down to 22050 and 22051.5 up to 22052, both
        // even. Rounding halves up would give 22051 for the first.
        EXPECT_EQ(s.SampleRate, std::nearbyint(rate));
    }
    // The exponent field has all 15 bits set, which stands for no finite number. The seven bytes
    // not listed are zero.
    const uint8_t nan[10] = {0x7F, 0xFF, 0x80};
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan)));
}

TEST(AiffReader, BigEndianLittleEndianAndPaddedChunks) {
    ZAudioSamples s;
    // An 18-byte COMM gives back the 4 bytes read past it; a 3-byte chunk is skipped with its pad.
    const std::string text = Bytes().Text("NAME").BE32(3).Text("abc").U8(0).data;
    EXPECT_EQ(LoadAiff(s, Form("AIFF",
                               text + Comm(2, 24, 44100) + Ssnd(std::string("\x7f\xff\xff\x80\x00\x00", 6)))),
              "");
    // Six bytes make one frame of two 24-bit channels.
    ASSERT_EQ(s.Length, 1);
    // 0x7FFFFF is 8388607, which the 24-bit factor brings to 1 within float rounding. The most
    // negative value, 0x800000, lands a shade below -1 and is expected unclamped.
    EXPECT_NEAR(s.Channel(0)[0], 1.0f, 1e-6f);
    EXPECT_EQ(s.Channel(1)[0], -8388608.0f * 1.1920930e-7f);
    // With sowt the bytes 00 40 are little-endian and give 0x4000, or 16384. Read big-endian they
    // would give 64.
    EXPECT_EQ(LoadAiff(s, Form("AIFC", Comm(1, 16, 44100, "sowt") + Ssnd(std::string("\x00\x40", 2)))), "");
    EXPECT_EQ(s.Channel(0)[0], 16384.0f * 3.0518509e-5f);
    // 8-bit AIFF samples are signed; 32-bit ones are integers.
    EXPECT_EQ(LoadAiff(s, Form("AIFF", Comm(1, 8, 8000) + Ssnd(std::string("\x7f\x81", 2)))), "");
    EXPECT_EQ(s.Channel(0)[0], 127.0f * 0.007874016f);
    EXPECT_EQ(s.Channel(0)[1], -127.0f * 0.007874016f);
    EXPECT_EQ(LoadAiff(s, Form("AIFF", Comm(1, 32, 8000) + Ssnd(std::string("\x40\x00\x00\x00", 4)))), "");
    EXPECT_FALSE(s.IsFloatSource());
    EXPECT_EQ(s.Channel(0)[0], (float)(1073741824.0 * 4.656612875245797e-10));
    // AIFF-C doubles are swapped as 8-byte groups.
    EXPECT_EQ(
        LoadAiff(s, Form("AIFC", Comm(1, 64, 8000, "fl64") + Ssnd(std::string("\x3f\xd0\0\0\0\0\0\0", 8)))),
        "");
    EXPECT_TRUE(s.IsFloatSource());
    EXPECT_EQ(s.Channel(0)[0], 0.25f);
}

// The expected values are computed from the raw bytes, so a frame lost, doubled or swapped where
// the reader passes from one block to the next shows up in the count of wrong samples.
TEST(AiffReader, SixteenBitStereoAcrossBlocksWithAPartialFrameAfterThem) {
    for (const int32_t frames : {65537, 1100000}) {
        SCOPED_TRACE(frames);
        // Three bytes more than whole frames: the reader must drop them. They also make the chunk
        // size odd, hence the single pad byte added after Ssnd below.
        std::string samples((size_t)frames * 4 + 3, '\0');
        uint32_t state = (uint32_t)frames;
        for (char& b : samples) {
            state = state * 1664525u + 1013904223u;
            // Takes the top byte of the generator, as the low bits of such a sequence repeat after
            // few steps. Seeding with the frame count keeps each run the same.
            b = (char)(state >> 24);
        }
        ZAudioSamples s;
        ASSERT_EQ(LoadAiff(s, Form("AIFF", Comm(2, 16, 44100) + Ssnd(samples) + std::string(1, '\0'))), "");
        ASSERT_EQ(s.Length, frames);
        int32_t wrong = 0;
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t ch = 0; ch < 2; ++ch) {
                // Four bytes a frame and two a channel: frame 10, channel 1 starts at byte 42. The
                // cast to int16_t restores the sign, so 80 00 becomes -32768.
                const auto* p =
                    reinterpret_cast<const uint8_t*>(samples.data()) + 4 * (size_t)f + 2 * (size_t)ch;
                wrong += s.Channel(ch)[f] != (float)(int16_t)(p[0] << 8 | p[1]) * 3.0518509e-5f;
            }
        EXPECT_EQ(wrong, 0);
        // Reads one sample before the channel and three after it, which must exist and be zero.
        // Decoding the partial frame would leave noise at index frames.
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t k = -1; k < 3; ++k)
                EXPECT_EQ(s.Channel(ch)[k < 0 ? -1 : frames + k], 0.0f) << ch << " " << k;
        ZAudioSamples::FreeKeptChannelBlocks();
    }
}

// Malformed headers share one message, while absent sound data, data that runs past the end and an
// unusable sample size have their own. So 4 bits and 12 bits fail with different texts, and a COMM
// of 16 bytes is refused as two short of the 18 needed.
TEST(AiffReader, FormatErrors) {
    const char* notAiff = "Invalid file contents. The stream is not an AIFF standard file.";
    const std::string samples = Ssnd(std::string(4, '\0'));
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"not FORM", "RIFF" + Form("AIFF", "").substr(4), notAiff},
        {"form type", Form("WAVE", ""), notAiff},
        {"SSND before COMM", Form("AIFF", samples + Comm(1, 16, 44100)), notAiff},
        {"COMM of 16 bytes", Form("AIFF", Bytes().Text("COMM").BE32(16).Zeros(16).data + samples), notAiff},
        {"no channels", Form("AIFF", Comm(0, 16, 44100) + samples), notAiff},
        {"4 bits", Form("AIFF", Comm(1, 4, 44100) + samples), notAiff},
        {"rate 0", Form("AIFF", Comm(1, 16, 0) + samples), notAiff},
        {"no SSND", Form("AIFF", Comm(1, 16, 44100)), "Could not read the required data from stream."},
        {"SSND beyond the file", Form("AIFF", Comm(1, 16, 44100) + Ssnd(std::string(4, '\0'), 0xFFFFFFF0u)),
         "Invalid file contents. Could not load AIFF samples."},
        {"12 bits", Form("AIFF", Comm(1, 12, 44100) + samples), "Invalid source bitrate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so nothing from an earlier load can influence the next.
        ZAudioSamples s;
        EXPECT_EQ(LoadAiff(s, c.file), c.message);
    }
}

TEST(ZafReader, ScaledSamplesChannelAfterChannel) {
    ZAudioSamples s;
    // Channel 0 holds the first two values and channel 1 the last two; they are not interleaved.
    const std::string samples = Bytes().U32(0x7FFFFFFF).U32(0).U32(0x80000001).U32(0x40000000).data;
    EXPECT_EQ(LoadZaf(s, Zaf(32000, 2, 2, 0.5f, samples)), "");
    EXPECT_EQ(s.SampleRate, 32000.0);
    EXPECT_EQ(s.SampleScale, 0.5f);
    EXPECT_EQ(s.BitsPerSample, 32);
    ASSERT_EQ(s.Length, 2);
    // 0x7FFFFFFF is full scale, so it becomes the header's scale, 0.5. 0x80000001 is its negative,
    // and 0x40000000 comes to about 0.25.
    EXPECT_EQ(s.Channel(0)[0], 0.5f);
    EXPECT_EQ(s.Channel(1)[0], -0.5f);
    EXPECT_EQ(s.Channel(1)[1], (float)(0.5 * 4.656612875245797e-10 * 1073741824.0));
}

TEST(ZafReader, HeaderAndLengthErrors) {
    // Sixteen bytes, enough for four 32-bit samples, so the header errors below are not caused by
    // a lack of data.
    const std::string four = std::string(16, '\1');
    ZAudioSamples s;
    // One byte less than the 60-byte header.
    EXPECT_EQ(LoadZaf(s, Zaf(8000, 1, 1, 1, "").substr(0, 59)),
              "Invalid file contents. No ZAF header found.");
    EXPECT_EQ(LoadZaf(s, Zaf(8000, 0, 1, 1, four)), "Invalid file contents. Invalid ZAF header.");
    EXPECT_EQ(LoadZaf(s, Zaf(0, 1, 1, 1, four)), "Invalid file contents. Invalid ZAF header.");
    std::string wrongMagic = Zaf(8000, 1, 1, 1, four);
    wrongMagic[3] = '2';
    EXPECT_EQ(LoadZaf(s, wrongMagic), "Invalid file contents. Invalid ZAF header.");
    // Samples that cannot fit in the stream size nothing.
    EXPECT_EQ(LoadZaf(s, Zaf(8000, 8, 0x7FFFFFFF, 1, four)),
              "Invalid file contents. Could not load samples.");
    // Eight channels of 0x7FFFFFFF samples would need about 68 billion bytes against the 16
    // present. Even the sample count exceeds 32 bits, so the size check must be made in a wider
    // type and before channels are allocated.
    EXPECT_EQ(s.StoredChannels(), 0);
    // A file one sample short keeps its shape and the samples before.
    EXPECT_EQ(LoadZaf(s, Zaf(8000, 2, 3, 1, Bytes().U32(0x7FFFFFFF).U32(0).U32(0).U32(0).U32(0).data)),
              "Invalid file contents. Could not load samples.");
    // Two channels of three samples need six values and five are given. Unlike the impossible size
    // above, this load fails only after the channels have been set up.
    EXPECT_EQ(s.Length, 3);
    EXPECT_EQ(s.StoredChannels(), 2);
    EXPECT_EQ(s.Channel(0)[0], 1.0f);
}
