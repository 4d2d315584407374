/*
 * Builds WAVE files in memory, byte by byte, and checks what the reader makes of them: which fault
 * it names, how each sample format is scaled to float, and how many frames it takes when the data
 * is shorter than declared. Most loads go through a stream filled with the whole file; one test
 * uses a stream whose reads end early while its size does not. The last tests cover the chunks
 * around the audio data, which are gathered in a separate pass over the same stream and must leave
 * the loaded samples alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "audio/ZAudioCustomChunks.h"
#include "audio/ZAudioSamples.h"
#include "io/ZMemoryStream.h"
#include "tests/audio/AudioTestUtil.h"

using audiotest::Bytes;
using audiotest::DataChunk;
using audiotest::FormatChunk;
using audiotest::MessageOf;
using audiotest::Wave;

namespace {

std::string LoadMessage(const std::string& file) {
    ZMemoryStream stream;
    audiotest::Fill(stream, file);
    ZAudioSamples s;
    return MessageOf([&] { s.LoadWAV(stream); });
}

// Loads into the caller's object, so a test can load several files in turn into one object and see
// that the format and samples of the last one replace those before.
void Load(ZAudioSamples& s, const std::string& file) {
    ZMemoryStream stream;
    audiotest::Fill(stream, file);
    s.LoadWAV(stream);
}

// The 40-byte body is the 16 bytes of a plain format, then 24 more: the extension size 22, the
// valid bits, a channel mask and a 16-byte sub-format. Only the first two bytes of that sub-format
// are set, so the reader has to go by them alone.
std::string ExtensibleFormat(uint16_t subFormat, uint16_t bits) {
    Bytes b;
    b.Text("fmt ").U32(40).U16(0xFFFE).U16(1).U32(44100).U32(44100 * bits / 8).U16(bits / 8).U16(bits);
    b.U16(22).U16(bits).U32(4).U16(subFormat).Zeros(14);
    return b.data;
}

} // namespace

TEST(WaveReader, HeaderAndFormatErrorsNameTheFault) {
    const std::string pcm = FormatChunk(1, 1, 44100, 16);
    const std::string data = DataChunk(std::string(4, '\0'));
    // Each file departs from a valid one in a single way. The lengths 0x80000000 and -3 are
    // negative when read as signed 32-bit numbers.
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
        {"short header", std::string("RIFF\0\0\0\0WAV", 11), "No WAVe header found."},
        {"RF64", "RF64" + Wave("").substr(4), "The stream is not a RIFF standard file."},
        {"not WAVE", std::string("RIFF\4\0\0\0AVI ", 12), "Note a WAVe file."},
        {"no format", Wave(data), "No format chunk found."},
        {"format after data", Wave(data + pcm), "No format chunk found."},
        {"short format",
         Wave(Bytes().Text("fmt ").U32(14).U16(1).U16(1).U32(8000).U32(8000).U16(1).data + data),
         "No format chunk found."},
        {"no channels", Wave(FormatChunk(1, 0, 44100, 16) + data), "No format chunk found."},
        {"4 bits", Wave(FormatChunk(1, 1, 44100, 4) + data), "No format chunk found."},
        {"rate 0", Wave(FormatChunk(1, 1, 0, 16) + data), "No format chunk found."},
        {"format tag 2", Wave(FormatChunk(2, 1, 44100, 16) + data), "Invalid WAVe file format tag contents."},
        {"extensible sub-format 2", Wave(ExtensibleFormat(2, 16) + data),
         "Invalid WAVe file format tag contents."},
        {"empty data", Wave(pcm + DataChunk("")), "Invalid data chunk length."},
        {"negative data", Wave(pcm + DataChunk("", 0x80000000u)), "Invalid data chunk length."},
        {"bad chunk length", Wave(pcm + Bytes().Text("LIST").U32((uint32_t)-3).data),
         "Invalid unknown chunk length."},
        {"cut chunk id", Wave(pcm + "da"), "No chunk identifier found."},
        {"cut data length", Wave(pcm + "data\1"), "No data chunk length found."},
        {"12-bit samples", Wave(FormatChunk(1, 1, 44100, 12) + data), "Invalid source bitrate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twelve bits pass the format check and fail only when the samples are to be converted,
        // with a message that lacks the common prefix.
        const std::string expected = std::strcmp(c.message, "Invalid source bitrate.") == 0
                                         ? c.message
                                         : std::string("Invalid file contents. ") + c.message;
        EXPECT_EQ(LoadMessage(c.file), expected);
    }
}

TEST(WaveReader, ErrorsOfTheFileCarryCode256) {
    ZMemoryStream stream;
    // Four bytes are too few for the 12-byte header, so the load fails before it looks at a chunk.
    audiotest::Fill(stream, "RIFF");
    ZAudioSamples s;
    try {
        s.LoadWAV(stream);
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetCode(), 256);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}

TEST(WaveReader, EightBitSamplesHaveTheirOffsetAt127) {
    ZAudioSamples s;
    Load(s, Wave(FormatChunk(1, 1, 8000, 8) + DataChunk(std::string("\x7f\x80\x00\xff", 4))));
    ASSERT_EQ(s.Length, 4);
    EXPECT_EQ(s.SampleRate, 8000.0);
    EXPECT_EQ(s.BitsPerSample, 8);
    EXPECT_FALSE(s.IsFloatSource());
    // A byte b becomes (b - 127) / 127: 0x7f gives 0, 0x00 gives -1 and 0xff gives 128 / 127, a
    // little above 1 and not clipped.
    EXPECT_EQ(s.Channel(0)[0], 0.0f);
    EXPECT_EQ(s.Channel(0)[1], 0.007874016f);
    EXPECT_EQ(s.Channel(0)[2], -127.0f * 0.007874016f);
    EXPECT_EQ(s.Channel(0)[3], 128.0f * 0.007874016f);
}

TEST(WaveReader, WideSamplesScaleToFullScale) {
    ZAudioSamples s;
    // 16-bit -32768 and 24-bit 0x7FFFFF, stereo: left 16-bit frames are not mixed with 24.
    Load(s, Wave(FormatChunk(1, 1, 44100, 16) + DataChunk(Bytes().U16(0x8000).U16(0x7FFF).data)));
    // The divisor is 32767, so -32768 comes out at about -1.00003 and must not be clipped to -1.
    EXPECT_LT(s.Channel(0)[0], -1.0f);
    EXPECT_EQ(s.Channel(0)[1], 32767.0f * 3.0518509e-5f);
    Load(s, Wave(FormatChunk(1, 1, 44100, 24) + DataChunk(std::string("\xff\xff\x7f\x00\x00\x80", 6))));
    EXPECT_NEAR(s.Channel(0)[0], 1.0f, 1e-6f);
    EXPECT_EQ(s.Channel(0)[1], -8388608.0f * 1.1920930e-7f);
    Load(s, Wave(FormatChunk(1, 1, 44100, 64) + DataChunk(Bytes().U64(0x4000000000000000ull).data)));
    // 2^62 over a full scale of 2^63 is exactly 0.5.
    EXPECT_EQ(s.Channel(0)[0], 0.5f);
}

// Values above full scale are kept, since a float source may exceed 1; only those beyond 100
// either way are cut to 100 or -100.
TEST(WaveReader, DoublesAreLimitedToAHundred) {
    double values[3] = {250.0, -250.0, 0.25};
    std::string payload(reinterpret_cast<const char*>(values), sizeof values);
    ZAudioSamples s;
    Load(s, Wave(FormatChunk(3, 1, 44100, 64) + DataChunk(payload)));
    ASSERT_EQ(s.Length, 3);
    EXPECT_TRUE(s.IsFloatSource());
    EXPECT_EQ(s.Channel(0)[0], 100.0f);
    EXPECT_EQ(s.Channel(0)[1], -100.0f);
    EXPECT_EQ(s.Channel(0)[2], 0.25f);
}

// The outer tag 0xFFFE says nothing about the sample type: sub-format 3 means float and 1 means
// integer. Loading both into one object also shows that the float mark is cleared again.
TEST(WaveReader, ExtensibleFormatsFollowTheirSubFormat) {
    float f[2] = {0.75f, -0.5f};
    ZAudioSamples s;
    Load(s, Wave(ExtensibleFormat(3, 32) + DataChunk(std::string(reinterpret_cast<const char*>(f), 8))));
    EXPECT_TRUE(s.IsFloatSource());
    EXPECT_EQ(s.Channel(0)[1], -0.5f);
    Load(s, Wave(ExtensibleFormat(1, 16) + DataChunk(Bytes().U16(16384).data)));
    EXPECT_FALSE(s.IsFloatSource());
    EXPECT_EQ(s.Channel(0)[0], 16384.0f * 3.0518509e-5f);
}

TEST(WaveReader, DeclaredSizesBeyondTheFileReadTheWholeFramesPresent) {
    float frames[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}; // two and a half stereo frames
    const std::string payload(reinterpret_cast<const char*>(frames), sizeof frames);
    // Only 20 bytes are present: 40 would promise 5 frames and 0x7FFFFFF0 over 268 million, yet
    // both must give the same 2 frames.
    for (uint32_t declared : {40u, 0x7FFFFFF0u}) {
        SCOPED_TRACE(declared);
        ZAudioSamples s;
        Load(s, Wave(FormatChunk(3, 2, 44100, 32) + DataChunk(payload, declared)));
        ASSERT_EQ(s.Length, 2);
        EXPECT_LE(s.AllocatedLength, 5); // nothing sized by the declared length
        EXPECT_EQ(s.Channel(0)[1], 0.3f);
        EXPECT_EQ(s.Channel(1)[1], 0.4f);
        // The fifth float, 0.5, has no right-hand partner, so it must not be left behind in the
        // samples after the end.
        EXPECT_EQ(s.Channel(0)[2], 0.0f);
        EXPECT_EQ(s.Channel(1)[2], 0.0f);
    }
    ZAudioSamples mono;
    Load(mono, Wave(FormatChunk(1, 1, 44100, 16) + DataChunk(std::string("\1\0\2\0\3", 5), 0x40000000)));
    EXPECT_EQ(mono.Length, 2);
}

// A file that another program cuts short while it is read: its size still
// says the whole length, its reads end at cut.
class CutStream : public ZMemoryStream {
public:
    explicit CutStream(int64_t cut) : cut_(cut) {}
    // Shortens a read that would cross the cut and gives no bytes from the cut on. With the cut at
    // 100 and the position at 90, a read of 20 gets 10.
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t left = cut_ - GetPosition();
        return ZMemoryStream::Read(buffer, count < left ? count : (left > 0 ? left : 0));
    }

private:
    int64_t cut_;
};

TEST(WaveReader, SixteenBitStereoFramesAcrossBlocksAndCutsKeepTheirGuards) {
    // Frames around the 256 KB read blocks and past the size of large-page
    // channels; a partial frame after the data; the file cut in a frame.
    struct Case {
        // A frame takes 4 bytes, so 65536 frames fill one 256 KB block exactly, with 65535 and
        // 65537 on either side of that edge.
        int32_t frames;
        int32_t extraBytes;
        int64_t cutAfter; // data bytes read before the cut, -1 for none
    } cases[] = {
        {1, 0, -1},         {3, 3, -1},
        {65535, 0, -1},     {65536, 2, -1},
        {65537, 1, -1},     {3 * 65536 + 5, 0, -1},
        {1100000, 3, -1},   {1100000, 0, 3 * 262144 + 6},
        {65537, 0, 262143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frames << " frames, " << c.extraBytes << " more, cut " << c.cutAfter);
        std::string payload((size_t)c.frames * 4 + (size_t)c.extraBytes, '\0');
        // The seed depends only on the frame count, so a failing case fails the same way again.
        // The top byte is taken because the low bits of such a generator repeat after few steps.
        uint32_t state = (uint32_t)c.frames * 2654435761u;
        for (char& b : payload) {
            state = state * 1664525u + 1013904223u;
            b = (char)(state >> 24);
        }
        const std::string file = Wave(FormatChunk(1, 2, 44100, 16) + DataChunk(payload));
        // Counting back from the end holds only if nothing follows the payload. The cases with a
        // cut have no extra bytes, so their payload is even and needs no pad byte.
        const int64_t dataStart = (int64_t)(file.size() - payload.size());
        // Twice: into fresh blocks, then into the blocks the first load left
        // (kept from 4 MB a channel on), which are filled another way.
        for (int32_t pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            CutStream stream(c.cutAfter < 0 ? (int64_t)file.size() : dataStart + c.cutAfter);
            audiotest::Fill(stream, file);
            // Lives for one pass only, so that its channel blocks are given up before the second
            // pass asks for some.
            ZAudioSamples s;
            s.LoadWAV(stream);
            // 1048572 samples plus the four guards checked below, one before and three after, make
            // 1048576 floats or 4 MB. The uncut frame count decides, because the stream still
            // reports its whole size.
            EXPECT_EQ((s.Flags & ZAudioSamples::kFreshBlocks) != 0, pass == 0 || c.frames < 1048572);
            // Only whole frames count: a cut after 3 * 262144 + 6 bytes leaves 196609 frames and 2
            // bytes over, one after 262143 leaves 65535 frames and 3 bytes.
            const int32_t length = c.cutAfter < 0 ? c.frames : (int32_t)(c.cutAfter / 4);
            ASSERT_EQ(s.Length, length);
            // Mismatches are counted and checked once, as an expectation per sample would run over
            // two million times in the largest cases.
            int32_t wrong = 0;
            for (int32_t f = 0; f < length; ++f)
                for (int32_t ch = 0; ch < 2; ++ch) {
                    int16_t v;
                    std::memcpy(&v, payload.data() + 4 * (size_t)f + 2 * (size_t)ch, 2);
                    wrong += s.Channel(ch)[f] != (float)v * 3.0518509e-5f;
                }
            EXPECT_EQ(wrong, 0);
            for (int32_t ch = 0; ch < 2; ++ch) {
                // The second pass may get blocks that still hold old samples, and a cut ends the
                // data far before the end of the block, so the guards have to be cleared at the
                // final length.
                EXPECT_EQ(s.Channel(ch)[-1], 0.0f);
                for (int32_t k = 0; k < 3; ++k)
                    EXPECT_EQ(s.Channel(ch)[length + k], 0.0f) << ch << " " << k;
            }
        }
        // Drops the kept blocks so that the first pass of the next case gets fresh ones; two cases
        // of 1100000 frames follow each other and would otherwise share them.
        ZAudioSamples::FreeKeptChannelBlocks();
    }
}

TEST(WaveReader, ChunksBeforeTheDataAreSkippedWithTheirPadByte) {
    // The length 3 leaves out the pad byte. A reader that skipped only 3 bytes would take the next
    // chunk's id one byte early.
    const std::string list = Bytes().Text("LIST").U32(3).Text("abc").U8(0).data;
    ZAudioSamples s;
    Load(s, Wave(list + FormatChunk(1, 2, 44100, 16) + list + DataChunk(Bytes().U16(1).U16(2).data)));
    ASSERT_EQ(s.Length, 1);
    EXPECT_EQ(s.ChannelCount, 2);
    EXPECT_EQ(s.Channel(1)[0], 2.0f * 3.0518509e-5f);
}

// A missing data chunk is no error and gives no samples, whereas a data chunk of length 0 is
// refused above.
TEST(WaveReader, AFormatWithoutDataLoadsEmpty) {
    ZAudioSamples s;
    Load(s, Wave(FormatChunk(1, 1, 44100, 16)));
    EXPECT_EQ(s.Length, 0);
}

TEST(WaveChunks, KeepsChunksUpToOneMebibyteAndPicksOutSamplerData) {
    Bytes smpl;
    smpl.Text("smpl").U32(60);
    // Word 7 holds the number of loops, here 1, so one loop record of six words follows the nine
    // header words: 36 + 24 = 60 bytes.
    for (uint32_t w = 0; w < 9; ++w)
        smpl.U32(w == 7 ? 1 : 100 + w);
    smpl.U32(7).U32(0).U32(10).U32(20).U32(0).U32(3);
    const std::string inst = Bytes().Text("inst").U32(7).Text("\x3c\x01\x02\x03\x04\x05\x06").U8(0).data;
    const std::string big = Bytes().Text("big1").U32(1048576).Zeros(1048576).data;
    // One byte over the limit. The scan stops here and does not skip ahead, so the chunk named
    // last is not kept either.
    const std::string huge = Bytes().Text("big2").U32(1048577).Zeros(1048578).data;
    const std::string file = Wave(FormatChunk(1, 1, 44100, 16) + smpl.data + DataChunk(std::string(4, '\0')) +
                                  inst + big + huge + Bytes().Text("last").U32(2).U16(0).data);
    ZMemoryStream stream;
    audiotest::Fill(stream, file);
    ZAudioCustomChunks chunks;
    chunks.Load(stream);
    ASSERT_EQ(chunks.Chunks.size(), 3u); // smpl, inst, big1; big2 ends the scan
    EXPECT_EQ(std::string(chunks.Chunks[1].begin(), chunks.Chunks[1].begin() + 4), "inst");
    EXPECT_EQ(chunks.Chunks[1][4], 8); // rounded up to even
    // A kept chunk starts with its 8 bytes of id and length, then the body.
    EXPECT_EQ(chunks.Chunks[2].size(), 1048576u + 8);
    EXPECT_TRUE(chunks.HasSmpl && chunks.HasLoop && chunks.HasInst);
    EXPECT_EQ(chunks.Smpl[0], 100);
    // The loop record is indexed in bytes: 8 is the start of its third word and 20 of its sixth.
    EXPECT_EQ(chunks.FirstLoop[8], 10);
    EXPECT_EQ(chunks.FirstLoop[20], 3);
    EXPECT_EQ(chunks.Inst[0], 0x3c);
    EXPECT_EQ(chunks.Inst[6], 6);
    // That is the file header, the format chunk, the sampler chunk of 8 + 60 bytes and the data
    // id. The position returns there although the scan went on past the data.
    EXPECT_EQ(stream.GetPosition(), 12 + 24 + 68 + 4); // just after the data chunk's id
}

TEST(WaveChunks, AChunkCutShortIsZeroFilled) {
    const std::string file = Wave(FormatChunk(1, 1, 44100, 16) + DataChunk(std::string(2, '\0')) +
                                  Bytes().Text("note").U32(64).Text("abc").data);
    ZMemoryStream stream;
    audiotest::Fill(stream, file);
    ZAudioCustomChunks chunks;
    chunks.Load(stream);
    ASSERT_EQ(chunks.Chunks.size(), 1u);
    // The size follows the declared 64 bytes plus the 8-byte header, so the three bytes present
    // lie at 8 to 10 and the rest must be zero.
    ASSERT_EQ(chunks.Chunks[0].size(), 72u);
    EXPECT_EQ(chunks.Chunks[0][8], 'a');
    for (size_t i = 11; i < 72; ++i)
        ASSERT_EQ(chunks.Chunks[0][i], 0) << i;
}

TEST(WaveChunks, AFailureKeepsTheSamplesAndTheChunksReadBefore) {
    const std::string file =
        Wave(FormatChunk(1, 1, 44100, 16) + DataChunk(Bytes().U16(7).data) +
             Bytes().Text("good").U32(2).U16(1).data + Bytes().Text("bad!").U32(0x80000000u).data);
    ZMemoryStream stream;
    audiotest::Fill(stream, file);
    ZAudioSamples s;
    s.LoadWAV(stream);
    // The second chunk's negative length ends the scan without an exception reaching the caller,
    // so the first chunk and the loaded sample both remain.
    s.LoadCustomChunks(stream);
    ASSERT_EQ(s.Length, 1);
    ASSERT_NE(s.CustomChunks, nullptr);
    EXPECT_EQ(s.CustomChunks->Chunks.size(), 1u);
}
