#include <gtest/gtest.h>
#include <mad.h>

#include <string>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "io/ZMemoryStream.h"
#include "tests/audio/AudioTestUtil.h"

TEST(Mp3Reader, DataWithoutFramesLoadsEmpty) {
    for (const std::string& bytes : {std::string(), std::string(5000, 'x'), std::string(3000, '\xff')}) {
        ZMemoryStream stream;
        audiotest::Fill(stream, bytes);
        ZAudioSamples s;
        s.LoadMP3(stream);
        EXPECT_EQ(s.Length, 0);
        EXPECT_EQ(s.StoredChannels(), 0);
    }
}

namespace {

// libmad over the whole file in one buffer, each sample scaled in double and
// held at full scale; a channel missing from a frame is silent there, and the
// sound has the channels of its last frame.
struct WholeBufferDecode {
    std::vector<float> channels[2];
    int32_t channelCount = 0;
    int32_t rate = 0;
};

WholeBufferDecode DecodeWhole(std::string bytes) {
    bytes.append(MAD_BUFFER_GUARD, '\0');
    WholeBufferDecode out;
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    mad_stream_buffer(&stream, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (;;) {
        if (mad_frame_decode(&frame, &stream) != 0) {
            if (MAD_RECOVERABLE(stream.error)) continue;
            break;
        }
        mad_synth_frame(&synth, &frame);
        const mad_pcm& pcm = synth.pcm;
        out.channelCount = pcm.channels;
        out.rate = (int32_t)pcm.samplerate;
        const size_t start = out.channels[0].size();
        for (int c = 0; c < 2; ++c) {
            out.channels[c].resize(start, 0.0f);
            for (int i = 0; i < pcm.length; ++i) {
                const double v =
                    c < pcm.channels ? (double)pcm.samples[c][i] * (1.0 / (1 << MAD_F_FRACBITS)) : 0;
                out.channels[c].push_back((float)(v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v)));
            }
        }
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    return out;
}

std::string Encode(testsupport::TempFolder& tmp, const std::string& name, int channels, int seconds) {
    const std::string wav = tmp.Sub(name + ".wav"), mp3 = tmp.Sub(name + ".mp3");
    const bool made = audiotest::RunTool("sox", {"-D", "-R", "-r", "44100", "-c", std::to_string(channels),
                                                 "-n", wav, "synth", std::to_string(seconds), "sine", "440",
                                                 "pinknoise", "gain", "-6"}) &&
                      audiotest::RunTool("lame", {"--quiet", "-b", "128", wav, mp3});
    return made ? testsupport::ReadFileBytes(mp3) : std::string();
}

} // namespace

// The reader feeds the decoder block by block; frames cut by a block's end,
// the bit reservoir across blocks and streams whose channel count changes
// must come out as from one buffer holding the whole file.
TEST(Mp3Reader, BlockByBlockDecodesAsOneWholeBuffer) {
    testsupport::TempFolder tmp;
    const std::string stereo = Encode(tmp, "stereo", 2, 20); // about 320 KB: more than one block
    const std::string mono = Encode(tmp, "mono", 1, 3);
    ASSERT_GT(stereo.size(), 300000u);
    ASSERT_FALSE(mono.empty());
    for (const std::string& bytes : {stereo, mono + stereo, stereo + mono}) {
        const WholeBufferDecode expected = DecodeWhole(bytes);
        ZMemoryStream stream;
        audiotest::Fill(stream, bytes);
        ZAudioSamples s;
        s.LoadMP3(stream);
        ASSERT_EQ(s.ChannelCount, expected.channelCount);
        ASSERT_EQ(s.StoredChannels(), expected.channelCount);
        EXPECT_EQ(s.SampleRate, expected.rate);
        ASSERT_EQ((size_t)s.Length, expected.channels[0].size());
        for (int32_t c = 0; c < s.ChannelCount; ++c)
            for (int32_t i = 0; i < s.Length; ++i)
                ASSERT_EQ(s.Channel(c)[i], expected.channels[c][(size_t)i]) << c << " " << i;
    }
}
