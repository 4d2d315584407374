// ZAF: the framework's raw audio format: a 60-byte header, then 32-bit
// integer samples channel after channel, mapped back by a float scale.

#include <cstring>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "audio/ZWaveFormat.h"
#include "io/ZStream.h"

void ZAudioSamples::LoadZAF(ZStream& stream) {
    Clear();
    uint8_t h[60];
    if (stream.Read(h, 60) < 60) ThrowInvalidAudioFile("No ZAF header found.");
    const int32_t rate = (int32_t)ReadLE32(h + 36);
    const int32_t channels = (int32_t)ReadLE32(h + 40);
    const int32_t length = (int32_t)ReadLE32(h + 44);
    float scale;
    std::memcpy(&scale, h + 48, 4);
    if (std::memcmp(h, "ZAF1", 4) != 0 || channels <= 0 || length <= 0 || rate <= 0)
        ThrowInvalidAudioFile("Invalid ZAF header.");
    // Samples that could not fit in the whole stream size nothing.
    if ((int64_t)channels * length > stream.GetSize() / 4) ThrowInvalidAudioFile("Could not load samples.");
    SampleRate = rate;
    SampleScale = scale;
    BitsPerSample = 32;
    SetSize(channels, length);
    const double factor = (double)scale * 4.656612875245797e-10;
    std::vector<int32_t> block(16384);
    for (int32_t c = 0; c < channels; ++c) {
        float* out = Channel(c);
        for (int32_t done = 0; done < length;) {
            const int32_t want =
                length - done < (int32_t)block.size() ? length - done : (int32_t)block.size();
            const int64_t got = stream.Read(block.data(), (int64_t)want * 4);
            const int32_t whole = (int32_t)(got / 4);
            for (int32_t i = 0; i < whole; ++i)
                out[done + i] = (float)(factor * block[i]);
            done += whole;
            if (whole < want) ThrowInvalidAudioFile("Could not load samples.");
        }
    }
}
