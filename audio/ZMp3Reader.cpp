// MP3 through libmad's synchronous decoder, fed from the stream in blocks.

#include <mad.h>

#include <cstring>
#include <exception>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "audio/ZDecodedChannels.h"
#include "base/ZException.h"
#include "dsp/ZClamps.h"
#include "dsp/ZIntConversions.h"
#include "io/ZStream.h"
#include "platform/perf/VectorOps.h"

namespace {

constexpr int64_t kInputBlock = 256 << 10;

// Client data of the decoder.
struct ZMp3DecodeState {
    ZStream* Stream = nullptr;
    int64_t StreamBytes = 0;
    std::vector<uint8_t> Input; // the frame cut by the last block, then the next block
    bool InputEnded = false;
    ZDecodedChannels Decoded;
    int32_t SampleRate = 0;
    int32_t ChannelCount = 0; // of the last frame
    bool OutOfMemory = false;
    std::exception_ptr ReadFailure;
};

mad_flow Mp3Input(void* data, mad_stream* stream) {
    auto* state = static_cast<ZMp3DecodeState*>(data);
    if (state->InputEnded) return MAD_FLOW_STOP;
    size_t kept = 0;
    if (stream->next_frame) {
        kept = (size_t)(stream->bufend - stream->next_frame);
        std::memmove(state->Input.data(), stream->next_frame, kept);
    }
    // No frame is anywhere near a block long: a block that holds only an
    // unfinished one is not a stream libmad can decode.
    if (kept >= (size_t)kInputBlock) return MAD_FLOW_STOP;
    int64_t got = 0;
    try {
        got = state->Stream->Read(state->Input.data() + kept, kInputBlock - (int64_t)kept);
    } catch (...) {
        state->ReadFailure = std::current_exception();
        return MAD_FLOW_BREAK;
    }
    size_t size = kept + (size_t)got;
    if (got < kInputBlock - (int64_t)kept) {
        // libmad needs zero bytes after the data to decode the last frame.
        std::memset(state->Input.data() + size, 0, MAD_BUFFER_GUARD);
        size += MAD_BUFFER_GUARD;
        state->InputEnded = true;
    }
    mad_stream_buffer(stream, state->Input.data(), (unsigned long)size);
    return MAD_FLOW_CONTINUE;
}

// The samples of a stream of this size at the first frame's rate: about
// right for a constant bit rate, and only a first guess otherwise.
int64_t ExpectedSamples(int64_t streamBytes, const mad_header& header) {
    if (header.bitrate == 0 || streamBytes <= 0) return 0;
    return (int64_t)((double)streamBytes * 8.0 * header.samplerate / header.bitrate) + 2 * 1152;
}

void StoreFrame(ZMp3DecodeState& state, const mad_pcm& pcm) {
    ZDecodedChannels& decoded = state.Decoded;
    decoded.Widen(pcm.channels);
    decoded.Reserve(pcm.length);
    for (int32_t c = 0; c < decoded.ChannelCount(); ++c) {
        float* to = decoded.Next(c);
        if (c >= pcm.channels) {
            platform::VectorZeroF(to, pcm.length);
            continue;
        }
        // Exact up to the one rounding to float, then limited to full scale.
        ConvertScaleI32ToF(to, pcm.samples[c], pcm.length, 1.0f / (1 << MAD_F_FRACBITS));
        ClampArrayF(to, to, pcm.length, -1.0f, 1.0f);
    }
    decoded.Advance(pcm.length);
}

mad_flow Mp3Output(void* data, const mad_header* header, mad_pcm* pcm) {
    auto* state = static_cast<ZMp3DecodeState*>(data);
    state->SampleRate = (int32_t)pcm->samplerate;
    state->ChannelCount = pcm->channels;
    try {
        if (!state->Decoded.Started())
            state->Decoded.Start(pcm->channels, pcm->samplerate,
                                 ExpectedSamples(state->StreamBytes, *header));
        StoreFrame(*state, *pcm);
    } catch (...) {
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
    ZMp3DecodeState state;
    state.Stream = &stream;
    state.StreamBytes = ZDecodedChannels::KnownBytesLeft(stream);
    state.Input.resize((size_t)kInputBlock + MAD_BUFFER_GUARD);
    mad_decoder decoder;
    mad_decoder_init(&decoder, &state, Mp3Input, nullptr, nullptr, Mp3Output, Mp3Error, nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    if (state.ReadFailure) std::rethrow_exception(state.ReadFailure);
    if (state.OutOfMemory) throw ZException(ZString("Out of memory."), kZErrGeneral);
    if (!state.Decoded.Started()) {
        SetFormat(0, 0, 0, false);
        return;
    }
    state.Decoded.MoveTo(*this, state.ChannelCount);
    SampleRate = state.SampleRate;
}
