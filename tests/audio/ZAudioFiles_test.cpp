// The readers against Debian's tools: files written by sox, flac and lame,
// compared sample by sample with the tools' own raw dumps.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "tests/audio/AudioTestUtil.h"

using audiotest::MessageOf;
using audiotest::RunTool;

namespace {

// The fixture files are expensive to make, so the script runs once for the whole suite and the
// tests share its folder. The dump file is shared as well: each tool run overwrites it, so a test
// has to read it before starting the next one.
class AudioFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<testsupport::TempFolder>();
        // The result is only stored here; SetUp asserts it, so that every test fails with a clear
        // reason if the script did.
        made = RunTool("bash", {std::string(TESSARAY_SOURCE_DIR) + "/tests/audio/make-audio-fixtures.sh",
                                folder->Sub("files")});
    }
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override { ASSERT_TRUE(made) << "the fixture script failed"; }

    static std::string File(const std::string& name) { return folder->Sub("files/" + name); }
    static std::string Dump() { return folder->Sub("dump.raw"); }

    // Signed little-endian integers of `bits` from a raw dump (unsigned for 8-bit when asked).
    static std::vector<int64_t> Integers(const std::string& path, int bits, bool unsigned8) {
        const std::string raw = testsupport::ReadFileBytes(path);
        const size_t width = (size_t)bits / 8;
        std::vector<int64_t> out;
        // Stops before an incomplete sample at the end of the dump.
        for (size_t i = 0; i + width <= raw.size(); i += width) {
            uint64_t v = 0;
            for (size_t k = 0; k < width; ++k)
                v |= (uint64_t)(uint8_t)raw[i + k] << (8 * k);
            // Moves the sample's sign bit to bit 63 and shifts back, which copies the sign
            // downwards: the 24-bit value 0xFF0000 becomes -65536.
            int64_t s = (int64_t)(v << (64 - bits)) >> (64 - bits);
            if (unsigned8) s = (int64_t)v;
            out.push_back(s);
        }
        return out;
    }

    // The callback gets the interleaved index used by the raw dumps: frame 3, channel 1 of a
    // stereo file is index 7. The assertions leave only this helper, not the calling test.
    static void ExpectSamples(const ZAudioSamples& s, size_t count,
                              const std::function<float(size_t)>& expected) {
        // With no channels the product below would be 0 and would match an empty dump.
        ASSERT_GT(s.ChannelCount, 0);
        ASSERT_EQ((size_t)s.Length * s.ChannelCount, count);
        for (int32_t i = 0; i < s.Length; ++i)
            for (int32_t c = 0; c < s.ChannelCount; ++c)
                ASSERT_EQ(s.Channel(c)[i], expected((size_t)i * s.ChannelCount + c))
                    << "sample " << i << " channel " << c;
    }

    static std::unique_ptr<testsupport::TempFolder> folder;
    static bool made;
};
// Static members declared in the class still need one definition outside it.
std::unique_ptr<testsupport::TempFolder> AudioFiles::folder;
bool AudioFiles::made = false;

// The factors are 1 / (2^(bits-1) - 1), so the largest positive value gives 1. WAV stores 8 bits
// unsigned and is centred on 127: 0 gives -1, 127 gives 0 and 254 gives 1. The 32-bit case
// multiplies in double, because a float cannot hold every 32-bit integer.
float Scale(int bits, int64_t s, bool aiff) {
    switch (bits) {
    case 8:
        return aiff ? (float)s * 0.007874016f : (float)(s - 127) * 0.007874016f;
    case 16:
        return (float)s * 3.0518509e-5f;
    case 24:
        return (float)s * 1.1920930e-7f;
    default:
        return (float)((double)s * 4.656612875245797e-10);
    }
}

} // namespace

TEST_F(AudioFiles, IntegerWavAndAiffMatchTheToolsDump) {
    struct Case {
        const char* prefix;
        int bits;
        bool aiff;
    } cases[] = {{"wav_u8", 8, false},   {"wav_s16", 16, false},    {"wav_s24", 24, false},
                 {"wav_s32", 32, false}, {"wavpcm_s24", 24, false}, {"wavpcm_s32", 32, false},
                 {"aiff_s8", 8, true},   {"aiff_s16", 16, true},    {"aiff_s24", 24, true},
                 {"aiff_s32", 32, true}};
    for (const Case& c : cases) {
        for (int channels : {1, 2}) {
            const std::string name =
                std::string(c.prefix) + "_" + std::to_string(channels) + (c.aiff ? ".aiff" : ".wav");
            SCOPED_TRACE(name);
            const bool unsigned8 = c.bits == 8 && !c.aiff;
            // The -D option turns off sox's dither, which could otherwise alter low bits and break
            // the exact comparison.
            ASSERT_TRUE(RunTool("sox", {"-D", File(name), "-t", "raw", "-e",
                                        unsigned8 ? "unsigned-integer" : "signed-integer", "-b",
                                        std::to_string(c.bits), Dump()}));
            const std::vector<int64_t> raw = Integers(Dump(), c.bits, unsigned8);
            ZAudioSamples s;
            s.LoadFromFile(ZString::FromUTF8(File(name)));
            EXPECT_EQ(s.ChannelCount, channels);
            // The two families of fixtures have different rates, so a fixed default rate could not
            // pass for both.
            EXPECT_EQ(s.SampleRate, c.aiff ? 22050.0 : 44100.0);
            EXPECT_EQ(s.BitsPerSample, c.bits);
            EXPECT_FALSE(s.IsFloatSource());
            // LoadFromFile leaves the name empty; naming the samples after their path is left to
            // LoadAudioFileDialog.
            EXPECT_TRUE(s.Name.IsEmpty());
            ExpectSamples(s, raw.size(), [&](size_t k) { return Scale(c.bits, raw[k], c.aiff); });
        }
    }
}

TEST_F(AudioFiles, FloatWavAndAiffCMatchTheToolsFloatDump) {
    for (const char* prefix : {"wav_f32", "wavpcm_f32", "wav_f64", "aifc_f32", "aifc_f64"}) {
        for (int channels : {1, 2}) {
            // rfind with position 0 tests only the start of the string, so this is a prefix check.
            const bool aifc = std::string(prefix).rfind("aifc", 0) == 0;
            const std::string name =
                std::string(prefix) + "_" + std::to_string(channels) + (aifc ? ".aifc" : ".wav");
            SCOPED_TRACE(name);
            ASSERT_TRUE(
                RunTool("sox", {"-D", File(name), "-t", "raw", "-e", "floating-point", "-b", "64", Dump()}));
            // Dumped as 64-bit values, so that the sources of that width are not narrowed before
            // the comparison.
            const std::vector<double> raw = audiotest::ReadRaw<double>(Dump());
            ZAudioSamples s;
            s.LoadFromFile(ZString::FromUTF8(File(name)));
            EXPECT_TRUE(s.IsFloatSource());
            ASSERT_EQ(s.ChannelCount, channels);
            ASSERT_EQ((size_t)s.Length * channels, raw.size());
            // Index 7 of a stereo dump is channel 1, frame 3. The tolerance of 2^-31 is one step
            // of the 32-bit integers sox works with internally, so its dump cannot be expected to
            // match exactly.
            for (size_t k = 0; k < raw.size(); ++k)
                ASSERT_NEAR(s.Channel((int32_t)(k % channels))[k / channels], (float)raw[k],
                            std::ldexp(1.0, -31))
                    << k;
        }
    }
}

TEST_F(AudioFiles, FlacMatchesTheDecodersRawOutputLeftAligned) {
    for (int bits : {8, 16, 24}) {
        for (int channels : {1, 2}) {
            const std::string name =
                "flac_" + std::to_string(bits) + "_" + std::to_string(channels) + ".flac";
            SCOPED_TRACE(name);
            ASSERT_TRUE(RunTool("flac", {"--silent", "--force", "-d", "--force-raw-format", "--endian=little",
                                         "--sign=signed", "-o", Dump(), File(name)}));
            const std::vector<int64_t> raw = Integers(Dump(), bits, false);
            ZAudioSamples s;
            s.LoadFromFile(ZString::FromUTF8(File(name)));
            EXPECT_EQ(s.BitsPerSample, bits);
            EXPECT_EQ(s.SampleRate, 44100.0);
            // FLAC samples are moved to the top of 32 bits before scaling, unlike WAV and AIFF. An
            // 8-bit 127 becomes 127 * 2^24 and gives about 0.992 instead of 1. Multiplying avoids
            // shifting a negative number left.
            ExpectSamples(s, raw.size(), [&](size_t k) {
                return (float)((double)(raw[k] * (int64_t(1) << (32 - bits))) * 4.656612875245797e-10);
            });
        }
    }
}

TEST_F(AudioFiles, FlacOutsideTheAcceptedRangesFails) {
    ZAudioSamples s;
    // The FLAC reader's own message comes out here, not the unknown-format one of the fallback
    // chain, because the extension already names the reader.
    EXPECT_EQ(MessageOf([&] { s.LoadFromFile(ZString::FromUTF8(File("flac_rate8000.flac"))); }),
              "Could not load FLAC file.");
}

TEST_F(AudioFiles, Mp3DecodesWithItsRateChannelsLengthAndPitch) {
    ZAudioSamples s;
    s.LoadFromFile(ZString::FromUTF8(File("mp3_sine_2.mp3")));
    EXPECT_EQ(s.SampleRate, 44100.0);
    ASSERT_EQ(s.ChannelCount, 2);
    // One MPEG-1 Layer III frame is 1152 samples, so up to 4608 are allowed around one second.
    EXPECT_NEAR(s.Length, 44100, 4 * 1152); // the coder's delay and padding add a few frames
    float peak = 0.0f;
    // The range covers 22050 samples, half a second at 44100 Hz, so about 1000 sign changes are
    // expected; a pitch off by an octave would give 500 or 2000. Peak is taken from channel 0 and
    // crossings from channel 1, so both channels must hold sound.
    int crossings = 0;
    for (int32_t i = 0; i < s.Length; ++i)
        peak = std::max(peak, std::fabs(s.Channel(0)[i]));
    // Away from the coder's silent start and end, a 1 kHz sine crosses zero 2000 times a second.
    for (int32_t i = 5001; i < 5000 + 22050; ++i)
        if ((s.Channel(1)[i - 1] < 0.0f) != (s.Channel(1)[i] < 0.0f)) ++crossings;
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.4f);
    EXPECT_NEAR(crossings, 1000, 10);
}

TEST_F(AudioFiles, Mp3OvershootIsHeldAtFullScale) {
    ZAudioSamples s;
    s.LoadMP3File(ZString::FromUTF8(File("mp3_square_1.mp3")));
    ASSERT_EQ(s.ChannelCount, 1);
    // Both start outside the sample range, so the first sample replaces them.
    float high = -2.0f, low = 2.0f;
    for (int32_t i = 0; i < s.Length; ++i) {
        high = std::max(high, s.Channel(0)[i]);
        low = std::min(low, s.Channel(0)[i]);
    }
    // A lossy coder overshoots at the edges of a square wave. Peaks of exactly 1 and -1 show that
    // such samples are clamped, not that the whole signal is scaled down.
    EXPECT_EQ(high, 1.0f);
    EXPECT_EQ(low, -1.0f);
}

TEST_F(AudioFiles, ExtensionsPickTheReaderWithoutRegardToCase) {
    const std::string aifc = folder->Sub("COPY.AIFC"), wav = folder->Sub("COPY.WAV"),
                      rf64 = folder->Sub("copy.rf64");
    ASSERT_TRUE(RunTool("cp", {File("aiff_s16_2.aiff"), aifc}));
    ASSERT_TRUE(RunTool("cp", {File("wav_s16_2.wav"), wav}));
    ZAudioSamples s;
    s.LoadFromFile(ZString::FromUTF8(aifc));
    // The different rates of the two copies prove that the second load replaced the first.
    EXPECT_EQ(s.SampleRate, 22050.0);
    s.LoadFromFile(ZString::FromUTF8(wav));
    EXPECT_EQ(s.SampleRate, 44100.0);
    // Unknown extensions try the readers in turn: WAV, AIFF, ZAF, FLAC.
    for (const char* source : {"wav_s16_1.wav", "aiff_s16_1.aiff", "flac_16_1.flac"}) {
        ASSERT_TRUE(RunTool("cp", {File(source), rf64}));
        // A new object each time, as a length left over from an earlier load would hide a failure.
        ZAudioSamples any;
        any.LoadFromFile(ZString::FromUTF8(rf64));
        EXPECT_GT(any.Length, 0) << source;
    }
    // MP3 only for the MPEG extensions.
    ASSERT_TRUE(RunTool("cp", {File("mp3_sine_2.mp3"), rf64}));
    // The chain does not try the MP3 reader, so the same bytes that load as .mpg below are refused
    // under this extension.
    EXPECT_EQ(MessageOf([&] { s.LoadFromFile(ZString::FromUTF8(rf64)); }),
              "Unknown audio format " + rf64 + ".");
    const std::string mpg = folder->Sub("copy.mpg");
    ASSERT_TRUE(RunTool("cp", {File("mp3_sine_2.mp3"), mpg}));
    s.LoadFromFile(ZString::FromUTF8(mpg));
    EXPECT_EQ(s.ChannelCount, 2);
}

TEST_F(AudioFiles, TheFallbackChainRefusesAnEmptyResult) {
    // A WAVE with a format and no data loads empty: only the chain calls that a failure.
    const std::string empty = folder->Sub("empty.snd");
    // The same bytes are written under two names; only the extension differs. The .snd name goes
    // through the chain, and .wav goes straight to its reader.
    folder->WriteFile("empty.snd", audiotest::Wave(audiotest::FormatChunk(1, 1, 44100, 16)));
    ZAudioSamples s;
    EXPECT_EQ(MessageOf([&] { s.LoadFromFile(ZString::FromUTF8(empty)); }), "Empty audio file.");
    const std::string direct =
        folder->WriteFile("empty.wav", audiotest::Wave(audiotest::FormatChunk(1, 1, 44100, 16)));
    EXPECT_EQ(MessageOf([&] { s.LoadFromFile(ZString::FromUTF8(direct)); }), "");
    EXPECT_EQ(s.Length, 0);
}

TEST_F(AudioFiles, LoadersOpenRegularFilesOnly) {
    const std::string fifo = folder->Sub("pipe.wav");
    // Opening a pipe with no writer would block, and /dev/zero never ends, so a loader without the
    // regular-file check could hang here. The folder covers the third kind of path.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ZAudioSamples s;
    for (const std::string& name : {fifo, folder->Path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        try {
            s.LoadWAVFile(ZString::FromUTF8(name));
            // Reached only if the load did not throw; FAIL then leaves the test at once.
            FAIL();
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetCode(), 257);
            EXPECT_NE(e.GetMessage().ToStdString().find("could not be opened"), std::string::npos);
        }
    }
}
