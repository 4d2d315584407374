// MP3 through libmad's synchronous decoder over one in-memory copy.

#include <mad.h>

#include <vector>

#include "audio/ZAudioSamples.h"
#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "platform/perf/VectorOps.h"

namespace {

// Client data of the decoder.
struct ZMp3DecodeState {
    const uint8_t* Data = nullptr;
    int64_t DataSize = 0; // 0 once handed to the decoder
    int32_t SampleRate = 0;
    int32_t ChannelCount = 0;
    std::vector<float> ChannelData[2];
    bool OutOfMemory = false;
};

mad_flow Mp3Input(void* data, mad_stream* stream) {
    auto* state = static_cast<ZMp3DecodeState*>(data);
    if (state->DataSize == 0) return MAD_FLOW_STOP;
    mad_stream_buffer(stream, state->Data, (unsigned long)state->DataSize);
    state->DataSize = 0;
    return MAD_FLOW_CONTINUE;
}

mad_flow Mp3Output(void* data, const mad_header*, mad_pcm* pcm) {
    auto* state = static_cast<ZMp3DecodeState*>(data);
    state->SampleRate = (int32_t)pcm->samplerate;
    state->ChannelCount = pcm->channels;
    const size_t start = state->ChannelData[0].size();
    try {
        for (int c = 0; c < pcm->channels && c < 2; ++c) {
            std::vector<float>& out = state->ChannelData[c];
            // A channel that appears later starts with silence where it was missing.
            out.resize(start, 0.0f);
            if (out.capacity() < start + pcm->length) out.reserve((start + pcm->length) * 2);
            out.resize(start + pcm->length);
            float* to = out.data() + start;
            for (int i = 0; i < pcm->length; ++i) {
                const double v = (double)pcm->samples[c][i] * (1.0 / (1 << MAD_F_FRACBITS));
                to[i] = (float)(v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v));
            }
        }
    } catch (const std::bad_alloc&) {
        state->OutOfMemory = true;
        return MAD_FLOW_BREAK;
    }
    return MAD_FLOW_CONTINUE;
}

mad_flow Mp3Error(void*, mad_stream*, mad_frame*) {
    return MAD_FLOW_CONTINUE; // damaged frames are skipped
}

} // namespace

void ZAudioSamples::LoadMP3(ZStream& stream) {
    Clear();
    ZMemoryStream copy;
    CopyStream(stream, copy);
    // libmad needs zero bytes after the data to decode the last frame.
    const uint8_t guard[MAD_BUFFER_GUARD] = {};
    copy.Write(guard, MAD_BUFFER_GUARD);

    ZMp3DecodeState state;
    state.Data = copy.Data();
    state.DataSize = copy.Size();
    mad_decoder decoder;
    mad_decoder_init(&decoder, &state, Mp3Input, nullptr, nullptr, Mp3Output, Mp3Error, nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    copy.Clear();
    if (state.OutOfMemory) throw ZException(ZString("Out of memory."), kZErrGeneral);

    const size_t length = state.ChannelData[0].size();
    if (length > (size_t)INT32_MAX) throw ZException(ZString("Out of memory."), kZErrGeneral);
    SetFormat(state.ChannelCount, state.SampleRate, (int32_t)length, false);
    for (int32_t c = 0; c < StoredChannels(); ++c) {
        const std::vector<float>& from = c < 2 ? state.ChannelData[c] : state.ChannelData[0];
        const size_t n = from.size() < length ? from.size() : length;
        platform::VectorCopyF(from.data(), Channel(c), (int32_t)n);
        platform::VectorZeroF(Channel(c) + n, (int32_t)(length - n));
    }
}
