// The audio readers over arbitrary bytes: the first byte picks the reader
// (0 WAVE with its extra chunks, 1 AIFF, 2 ZAF, 3 FLAC, 4 MP3, by its value
// modulo 5); the rest is the file. FLAC decoding stops at a million samples
// per channel, so a few bytes of constant blocks cannot expand without end.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "audio/ZAudioSamples.h"
#include "base/ZException.h"
#include "io/ZMemoryStream.h"

namespace {

// Reads every sample and the guards around it, so a wrong length or pointer shows.
float TouchAll(const ZAudioSamples& s) {
    float sum = 0.0f;
    for (int32_t c = 0; c < s.StoredChannels(); ++c)
        for (int32_t i = -1; i < s.Length + 3; ++i)
            sum += std::fabs(s.Channel(c)[i]);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ZMemoryStream stream;
    stream.Attach(data + 1, (int64_t)size - 1);
    ZAudioSamples s;
    try {
        switch (data[0] % 5) {
        case 0:
            s.LoadWAV(stream);
            s.LoadCustomChunks(stream);
            break;
        case 1:
            s.LoadAIFF(stream);
            break;
        case 2:
            s.LoadZAF(stream);
            break;
        case 3:
            s.LoadFLAC(stream, 1 << 20);
            break;
        default:
            s.LoadMP3(stream);
            break;
        }
    } catch (const ZException&) {
        // Damaged input is reported, never read on.
    }
    volatile float sink = TouchAll(s);
    (void)sink;
    return 0;
}
