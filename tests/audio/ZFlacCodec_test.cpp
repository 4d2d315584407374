/*
 * Checks SaveFLAC and LoadFLAC separately against outside references, so that an error shared by
 * both cannot cancel out. Saved streams go to the flac and metaflac tools, whose decoded samples
 * must equal a conversion computed here. Loading is fed streams made by libFLAC's own encoder from
 * noise, some with bytes of the header changed, and compared with the noise. One test joins the
 * two directions, and others cover damaged data, refused input and streams that cannot seek.
 */
#include <gtest/gtest.h>

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "tests/audio/AudioTestUtil.h"

using audiotest::MessageOf;
using audiotest::RunTool;

namespace {

// A stream that only appends: no position, no seeking, like a pipe.
class AppendOnlyStream : public ZStream {
public:
    // Write is the sole override, so whatever else a saver calls gets ZStream's own behaviour. The
    // bytes gather in data, which the test then stores as a file for the tools.
    void Write(const void* bytes, int64_t count) override {
        data.append(static_cast<const char*>(bytes), (size_t)count);
    }
    std::string data;
};

// Each channel gets its own frequency, so swapped channels would show. The first four samples of
// channel 0 are then replaced with values at and beyond full scale, so length must be at least 4.
void FillRamp(ZAudioSamples& s, int32_t channels, int32_t length) {
    s.SetFormat(channels, 44100.0, length, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < length; ++i)
            s.Channel(c)[i] = (float)std::sin(0.01 * i * (c + 1)) * 0.9f;
    s.Channel(0)[0] = 1.0f;
    s.Channel(0)[1] = -1.0f;
    s.Channel(0)[2] = 1.5f; // beyond full scale: written as full scale
    s.Channel(0)[3] = -3.0f;
}

// The conversion SaveFLAC has to match exactly: clamp to -1 to 1, scale, and drop the fraction
// toward zero. At 16 bits 1.5 becomes 32765, -3 becomes -32765, and 0.5 gives 16382.5 and so
// 16382. The wide case multiplies in double, because a float product would be rounded to 24
// significant bits before the cut.
int32_t Expected(float x, bool wide) {
    const float v = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
    return wide ? (int32_t)((double)v * 8388605.0) : (int32_t)(v * 32765.0f);
}

std::string ToolOutput(testsupport::TempFolder& tmp, const std::vector<std::string>& arguments) {
    const std::string out = tmp.Sub("tool.txt");
    int exitCode = -1;
    // The shell takes the first argument after the script as $0 and the others as $@, so the
    // tool's name and its options pass through as separate words and just its output is
    // redirected.
    std::vector<std::string> args = {"-c", "\"$0\" \"$@\" > " + out};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // The word returned on failure equals no output the callers expect, so a tool that is missing
    // or fails makes the comparison fail.
    if (platform::SpawnProgram("sh", args, "", true, exitCode) != 0 || exitCode != 0) return "failed";
    return testsupport::ReadFileBytes(out);
}

// Checks a FLAC file written by SaveFLAC with the flac tools.
void CheckWithTools(testsupport::TempFolder& tmp, const std::string& path, const ZAudioSamples& s,
                    bool wide) {
    EXPECT_TRUE(RunTool("flac", {"--silent", "-t", path}));
    // The expected text holds the values in the order of the options, one to a line. The sample
    // total is counted per channel, so it equals Length whatever the number of channels.
    EXPECT_EQ(ToolOutput(tmp, {"metaflac", "--show-bps", "--show-channels", "--show-sample-rate",
                               "--show-total-samples", path}),
              std::string(wide ? "24" : "16") + "\n" + std::to_string(s.ChannelCount) + "\n44100\n" +
                  std::to_string(s.Length) + "\n");
    const std::string raw = tmp.Sub("decoded.raw");
    ASSERT_TRUE(RunTool("flac", {"--silent", "--force", "-d", "--force-raw-format", "--endian=little",
                                 "--sign=signed", "-o", raw, path}));
    const std::string bytes = testsupport::ReadFileBytes(raw);
    const size_t width = wide ? 3 : 2;
    ASSERT_EQ(bytes.size(), (size_t)s.Length * s.ChannelCount * width);
    for (int32_t i = 0; i < s.Length; ++i)
        for (int32_t c = 0; c < s.ChannelCount; ++c) {
            // Samples are interleaved: in 16-bit stereo, sample 3 of channel 1 starts at byte (3 *
            // 2 + 1) * 2 = 14.
            const size_t at = ((size_t)i * s.ChannelCount + c) * width;
            uint32_t v = 0;
            for (size_t k = 0; k < width; ++k)
                v |= (uint32_t)(uint8_t)bytes[at + k] << (8 * k);
            // Extends the sign: the value is pushed to the top of 32 bits and shifted back
            // arithmetically. The 24-bit 0xFFFFFF becomes 0xFFFFFF00 and then -1.
            const int32_t value = (int32_t)(v << (32 - 8 * width)) >> (32 - 8 * width);
            ASSERT_EQ(value, Expected(s.Channel(c)[i], wide)) << i << " " << c;
        }
}

// A stream libFLAC's encoder makes of interleaved samples; it seeks back to
// write the MD5 sum of the samples into STREAMINFO.
std::string Encode(const std::vector<int32_t>& samples, uint32_t channels, uint32_t bits) {
    ZMemoryStream out;
    FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(e, channels);
    FLAC__stream_encoder_set_bits_per_sample(e, bits);
    FLAC__stream_encoder_set_sample_rate(e, 44100);
    // The callbacks capture nothing, since libFLAC takes plain function pointers. The output
    // stream reaches them as the client data given at init.
    auto write = [](const FLAC__StreamEncoder*, const FLAC__byte b[], size_t n, uint32_t, uint32_t, void* d) {
        static_cast<ZMemoryStream*>(d)->Write(b, (int64_t)n);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    auto seek = [](const FLAC__StreamEncoder*, FLAC__uint64 at, void* d) {
        static_cast<ZMemoryStream*>(d)->Seek((int64_t)at, 0);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    };
    auto tell = [](const FLAC__StreamEncoder*, FLAC__uint64* at, void* d) {
        *at = (FLAC__uint64) static_cast<ZMemoryStream*>(d)->GetPosition();
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    };
    FLAC__stream_encoder_init_stream(e, write, seek, tell, nullptr, &out);
    // The count is per channel, not of all values: 10198 interleaved stereo values are passed as
    // 5099.
    FLAC__stream_encoder_process_interleaved(e, samples.data(), (uint32_t)(samples.size() / channels));
    // Finishing writes the last, partly filled frame and then goes back to complete STREAMINFO, so
    // the bytes are complete after this call and not before.
    FLAC__stream_encoder_finish(e);
    FLAC__stream_encoder_delete(e);
    return std::string(reinterpret_cast<const char*>(out.Data()), (size_t)out.Size());
}

// Full-range noise of the width, interleaved; the seed goes on for the next.
std::vector<int32_t> Noise(size_t count, uint32_t bits, uint32_t& seed) {
    std::vector<int32_t> samples(count);
    for (int32_t& v : samples) {
        seed = seed * 1664525u + 1013904223u;
        // The arithmetic shift keeps the top bits with their sign: for 8 bits a shift by 24 gives
        // -128 to 127, and for 32 bits nothing is shifted.
        v = (int32_t)seed >> (32 - bits);
    }
    return samples;
}

} // namespace

TEST(FlacCodec, SaveFlacWritesWhatTheToolsRead) {
    testsupport::TempFolder tmp;
    for (int32_t bits : {32, 24, 16}) {
        for (int32_t channels : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            ZAudioSamples s;
            FillRamp(s, channels, 5000);
            s.BitsPerSample = bits;
            const std::string path = tmp.Sub("saved.flac");
            {
                // The inner scope closes the file before the tools open it. The path is the same
                // in each round, so the file is made anew every time.
                ZFileStream file(ZString::FromUTF8(path), kZFileWrite | kZFileCreate);
                s.SaveFLAC(file);
            }
            // Sources of 32 and 24 bits are both expected as 24-bit FLAC, and 16 stays 16.
            CheckWithTools(tmp, path, s, bits >= 24);
        }
    }
}

TEST(FlacCodec, SaveFlacToAStreamThatCannotSeek) {
    testsupport::TempFolder tmp;
    ZAudioSamples s;
    FillRamp(s, 2, 9000);
    AppendOnlyStream out;
    // Nothing can be patched afterwards here, yet metaflac must report 9000 samples, so the total
    // has to be in the header from the start.
    s.SaveFLAC(out);
    const std::string path = tmp.WriteFile("piped.flac", out.data);
    CheckWithTools(tmp, path, s, true);
}

TEST(FlacCodec, SavedStreamsLoadBackLeftAligned) {
    ZAudioSamples s;
    FillRamp(s, 2, 3000);
    s.BitsPerSample = 16;
    ZMemoryStream memory;
    s.SaveFLAC(memory);
    memory.Seek(0, 0);
    ZAudioSamples back;
    back.LoadFLAC(memory, ZAudioSamples::kNoSampleLimit);
    ASSERT_EQ(back.Length, 3000);
    EXPECT_EQ(back.BitsPerSample, 16);
    // Left-aligned means that the 16-bit value is moved to the top of 32 bits and then scaled by
    // about one over 2^31. Full scale thus reads back as about 32765/32768, or 0.99991, and not as
    // 1.
    EXPECT_EQ(back.Channel(0)[0], (float)(32765.0 * 65536 * 4.656612875245797e-10));
    for (int32_t i = 0; i < 3000; ++i)
        ASSERT_EQ(back.Channel(1)[i],
                  (float)((double)Expected(s.Channel(1)[i], false) * 65536 * 4.656612875245797e-10));
    // The limit stops decoding and fails the load.
    memory.Seek(0, 0);
    EXPECT_EQ(MessageOf([&] { back.LoadFLAC(memory, 1000); }), "Could not load FLAC file.");
}

TEST(FlacCodec, DamagedAudioFailsItsChecksum) {
    ZAudioSamples s;
    FillRamp(s, 1, 20000);
    ZMemoryStream memory;
    s.SaveFLAC(memory);
    // The place is near the end of the stream, among the audio frames and far from the headers.
    // XOR with a non-zero mask is sure to change the byte.
    memory.Data()[memory.Size() - 200] ^= 0x5A;
    memory.Seek(0, 0);
    ZAudioSamples back;
    EXPECT_EQ(MessageOf([&] { back.LoadFLAC(memory, ZAudioSamples::kNoSampleLimit); }),
              "Could not load FLAC file.");
}

// The sum covers every width and channel count (each sample's low bytes,
// interleaved): a stream as encoded loads, one whose sum differs does not,
// and one without a sum (all zeros) loads unchecked.
TEST(FlacCodec, TheStreamsSumIsChecked) {
    constexpr size_t kSumAt = 4 + 4 + 18; // "fLaC", the block header, STREAMINFO up to its sum
    uint32_t seed = 12345;
    for (uint32_t bits : {8u, 12u, 16u, 20u, 24u, 32u}) {
        for (uint32_t channels : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            // Two frames of 4096 and an odd tail; full-range noise of the width.
            const int32_t length = 4096 + 1003;
            const std::vector<int32_t> samples = Noise((size_t)length * channels, bits, seed);
            const std::string flac = Encode(samples, channels, bits);
            ASSERT_GT(flac.size(), kSumAt + 16);
            // An encoder that left the sum at zero would make the plain case an unchecked one, and
            // the test would prove nothing about matching sums.
            ASSERT_NE(flac.substr(kSumAt, 16), std::string(16, '\0'));
            // Round 0 takes the stream as encoded, round 1 flips one bit of the sum, and round 2
            // clears all 16 bytes.
            for (int sum = 0; sum < 3; ++sum) {
                std::string bytes = flac;
                if (sum == 1) bytes[kSumAt + 7] ^= 0x10;
                if (sum == 2) std::fill(bytes.begin() + kSumAt, bytes.begin() + kSumAt + 16, '\0');
                ZMemoryStream memory;
                audiotest::Fill(memory, bytes);
                ZAudioSamples s;
                if (sum == 1) {
                    EXPECT_EQ(MessageOf([&] { s.LoadFLAC(memory, ZAudioSamples::kNoSampleLimit); }),
                              "Could not load FLAC file.");
                    continue;
                }
                s.LoadFLAC(memory, ZAudioSamples::kNoSampleLimit);
                ASSERT_EQ(s.Length, length);
                ASSERT_EQ(s.ChannelCount, (int32_t)channels);
                // A sample of a given width is expected as its value times 2^(1 - bits): -128 at 8
                // bits is -128 / 128 = -1. The same formula serves all the widths, whatever the
                // scaling inside the loader.
                for (int32_t i = 0; i < length; i += 7)
                    for (uint32_t c = 0; c < channels; ++c)
                        ASSERT_EQ(s.Channel((int32_t)c)[i],
                                  (float)std::ldexp((double)samples[(size_t)i * channels + c], 1 - (int)bits))
                            << i << " " << c;
            }
        }
    }
}

namespace {

// A stream handed out a few hundred bytes a read, that cannot tell its size
// or position nor seek, like a pipe.
class TrickleStream : public ZStream {
public:
    explicit TrickleStream(std::string bytes) : data(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override {
        // A read returns the least of what was asked for, what is left and 777 bytes, so a caller
        // must accept short reads. At the end it returns 0.
        const size_t n = std::min({(size_t)count, data.size() - at, (size_t)777});
        std::memcpy(buffer, data.data() + at, n);
        at += n;
        return (int64_t)n;
    }
    bool IsEnd() override { return at == data.size(); }

private:
    std::string data;
    size_t at = 0;
};

// STREAMINFO's 36-bit count of samples a channel (0: not known).
void SetDeclaredLength(std::string& flac, uint64_t length) {
    constexpr size_t kAt = 4 + 4 + 13; // the count's high 4 bits are the low half of this byte
    // The upper half of this byte belongs to the neighbouring field and must survive. The four
    // bytes after it take the low 32 bits, high byte first: 70013 is 0x1117D and is stored as 00
    // 01 11 7D.
    flac[kAt] = (char)(((uint8_t)flac[kAt] & 0xF0) | ((length >> 32) & 0x0F));
    for (int k = 0; k < 4; ++k)
        flac[kAt + 1 + k] = (char)(uint8_t)(length >> (24 - 8 * k));
}

} // namespace

// A stream gives the same samples whichever way it arrives (from a file, from
// memory, a few hundred bytes a read without a size) and whatever its header
// says of its length: the real one, none, more or less.
TEST(FlacCodec, AStreamLoadsTheSameHoweverItArrivesAndWhateverLengthItDeclares) {
    testsupport::TempFolder tmp;
    uint32_t seed = 777;
    for (const auto& [bits, channels] : {std::pair{16u, 2u}, std::pair{24u, 1u}, std::pair{12u, 3u}}) {
        // Noise, so the stream spans many of the reader's blocks; an odd tail.
        const int32_t length = 70000 + 13;
        const std::vector<int32_t> samples = Noise((size_t)length * channels, bits, seed);
        const std::string encoded = Encode(samples, channels, bits);
        // Noise hardly compresses: the smallest case, 24-bit mono, is 70013 * 3 = 210039 bytes
        // raw. The check makes sure that the stream really is long.
        ASSERT_GT(encoded.size(), (size_t)200000);
        for (const uint64_t declared :
             {(uint64_t)length, (uint64_t)0, (uint64_t)length * 2, (uint64_t)length / 3}) {
            std::string flac = encoded;
            // Just the header's count changes, so the sum of the samples still matches. For 70013
            // samples the header claims 70013, 0, 140026 or 23337, and 70013 must be loaded each
            // time.
            SetDeclaredLength(flac, declared);
            for (int way = 0; way < 3; ++way) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels, " +
                             std::to_string(declared) + " declared, way " + std::to_string(way));
                ZAudioSamples s;
                if (way == 0) {
                    s.LoadFromFile(ZString::FromUTF8(tmp.WriteFile("noise.flac", flac)));
                } else if (way == 1) {
                    ZMemoryStream memory;
                    s.LoadFLAC(audiotest::Fill(memory, flac), ZAudioSamples::kNoSampleLimit);
                } else {
                    TrickleStream trickle(flac);
                    s.LoadFLAC(trickle, ZAudioSamples::kNoSampleLimit);
                }
                ASSERT_EQ(s.Length, length);
                ASSERT_EQ(s.ChannelCount, (int32_t)channels);
                for (int32_t i = 0; i < length; ++i)
                    for (uint32_t c = 0; c < channels; ++c)
                        ASSERT_EQ(s.Channel((int32_t)c)[i],
                                  (float)std::ldexp((double)samples[(size_t)i * channels + c], 1 - (int)bits))
                            << i << " " << c;
            }
        }
    }
}

TEST(FlacCodec, OddWidthsAreLeftAlignedToo) {
    // The two ends of the 12-bit range, half scale and zero. Left alignment multiplies by 2^20, so
    // -2048 becomes -2147483648 and 1024 becomes 1073741824, which reads as 0.5.
    const std::vector<int32_t> samples = {2047, -2048, 1024, 0};
    const std::string flac = Encode(samples, 1, 12);
    ZMemoryStream memory;
    audiotest::Fill(memory, flac);
    ZAudioSamples s;
    s.LoadFLAC(memory, ZAudioSamples::kNoSampleLimit);
    ASSERT_EQ(s.Length, 4);
    EXPECT_EQ(s.BitsPerSample, 12);
    EXPECT_EQ(s.Channel(0)[1], (float)(-2147483648.0 * 4.656612875245797e-10));
    EXPECT_EQ(s.Channel(0)[2], (float)(1073741824.0 * 4.656612875245797e-10));
}

TEST(FlacCodec, EncoderAndDecoderFailuresNameTheLibrarysState) {
    ZAudioSamples none;
    ZMemoryStream memory;
    // With no channels the encoder refuses to start. The message is the fixed text followed
    // directly by libFLAC's name for the status, with no space between them.
    none.ChannelCount = 0;
    EXPECT_EQ(MessageOf([&] { none.SaveFLAC(memory); }),
              "Error initializing FLAC encoder.FLAC__STREAM_ENCODER_INIT_STATUS_INVALID_NUMBER_OF_CHANNELS");
    // The marker at the start is right, but the text after it is no valid metadata, so the failure
    // comes from parsing and not from a missing marker.
    audiotest::Fill(memory, "fLaC but not really");
    EXPECT_EQ(MessageOf([&] { none.LoadFLAC(memory, ZAudioSamples::kNoSampleLimit); }),
              "Could not load FLAC file.");
}
