// FLAC through libFLAC: decoding from and encoding to a ZStream.

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "audio/ZDecodedChannels.h"
#include "audio/ZSampleDigest.h"
#include "base/ZException.h"
#include "io/ZStream.h"
#include "platform/perf/VectorOps.h"

namespace {

// Client data of the decoder.
struct ZFlacDecodeState {
    ZStream* Stream = nullptr;
    ZDecodedChannels Decoded;
    int64_t TotalSamples = 0;
    int32_t SampleRate = 0;
    int32_t ChannelCount = 0;
    int32_t BitsPerSample = 0;
    int32_t Shift = 0; // left-aligns a sample in 32 bits
    int32_t SampleLimit = 0;
    bool LimitReached = false;
    // The stream's MD5 of its samples, checked here rather than by libFLAC:
    // the same bytes, a faster digest.
    bool CheckMd5 = false;
    uint8_t Md5[16] = {};
    ZSampleDigest Digest;
    std::vector<uint8_t> Packed;
    // The stream read ahead in large blocks: libFLAC asks for a few KB at a
    // time, and a file stream reads 4 KB a system call.
    std::unique_ptr<uint8_t[]> Ahead;
    // Bytes AheadAt up to AheadEnd are taken from Stream but not yet given to libFLAC; equal
    // values mean the block is used up.
    size_t AheadAt = 0;
    size_t AheadEnd = 0;
    int64_t Buffered() const { return (int64_t)(AheadEnd - AheadAt); }
};

constexpr size_t kReadAhead = 64 << 10;

ZFlacDecodeState& StateOf(void* data) {
    return *static_cast<ZFlacDecodeState*>(data);
}

// Serves libFLAC from the block ahead and refills it only when it is empty, so a request may get
// fewer bytes than it asked for, which libFLAC accepts. The end is reported only when a refill
// brings nothing. No exception may pass through the C library, so a failing stream becomes an
// abort status.
FLAC__StreamDecoderReadStatus FlacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                       void* data) {
    if (*bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    ZFlacDecodeState& state = StateOf(data);
    try {
        if (state.AheadAt == state.AheadEnd) {
            if (!state.Ahead) state.Ahead = std::make_unique_for_overwrite<uint8_t[]>(kReadAhead);
            const int64_t read = state.Stream->Read(state.Ahead.get(), (int64_t)kReadAhead);
            state.AheadAt = 0;
            state.AheadEnd = (size_t)read;
        }
        const size_t got = *bytes < state.AheadEnd - state.AheadAt ? *bytes : state.AheadEnd - state.AheadAt;
        std::memcpy(buffer, state.Ahead.get() + state.AheadAt, got);
        state.AheadAt += got;
        *bytes = got;
        return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                        : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    } catch (...) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
}

FLAC__StreamDecoderSeekStatus FlacSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
    ZFlacDecodeState& state = StateOf(data);
    try {
        // The bytes ahead belong to the old position. Dropping them makes the next FlacRead fetch
        // from the new one.
        state.AheadAt = state.AheadEnd = 0;
        state.Stream->Seek((int64_t)offset, 0);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
}

// The stream stands further on than libFLAC has read, by the bytes still buffered: at position
// 65536 with 60000 of them unread, libFLAC is told 5536.
FLAC__StreamDecoderTellStatus FlacTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
    try {
        ZFlacDecodeState& state = StateOf(data);
        *offset = (FLAC__uint64)(state.Stream->GetPosition() - state.Buffered());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_DECODER_TELL_STATUS_UNSUPPORTED;
    }
}

FLAC__StreamDecoderLengthStatus FlacLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data) {
    try {
        *length = (FLAC__uint64)StateOf(data).Stream->GetSize();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
    }
}

// A stream at its end may still have bytes waiting in the block, so both must be exhausted. An
// exception counts as the end, which stops the decoding.
FLAC__bool FlacEof(const FLAC__StreamDecoder*, void* data) {
    try {
        ZFlacDecodeState& state = StateOf(data);
        return state.Buffered() == 0 && state.Stream->IsEnd();
    } catch (...) {
        return true;
    }
}

// libFLAC delivers STREAMINFO ahead of the frames, so the channels are made here before FlacWrite
// first needs them. Other metadata blocks are ignored.
void FlacMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    ZFlacDecodeState& state = StateOf(data);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    if (info.total_samples) state.TotalSamples = (int64_t)info.total_samples;
    if (info.sample_rate) state.SampleRate = (int32_t)info.sample_rate;
    if (info.channels) state.ChannelCount = (int32_t)info.channels;
    if (info.bits_per_sample) state.BitsPerSample = (int32_t)info.bits_per_sample;
    // A sum of zeros means the encoder left it out.
    static const uint8_t kNone[16] = {};
    std::memcpy(state.Md5, info.md5sum, 16);
    state.CheckMd5 = std::memcmp(state.Md5, kNone, 16) != 0;
    // Decoding stops before the limit, so no more than that is ever written;
    // nor does a small file hold more than a few thousand samples a byte (a
    // block of constant samples is a few bytes), whatever its header says.
    int64_t expected = state.TotalSamples < state.SampleLimit ? state.TotalSamples : state.SampleLimit;
    // With 1000 bytes left the bound is 1000 * 4096 + 65536 = 4161536 samples. A stream that
    // cannot tell its size gives exactly 65536, which the test below takes as no bound at all.
    const int64_t plausible =
        ZDecodedChannels::KnownBytesLeft(*state.Stream, state.Buffered()) * 4096 + 65536;
    if (plausible > 65536 && expected > plausible) expected = plausible;
    try {
        state.Decoded.Start(state.ChannelCount, state.SampleRate, expected);
    } catch (...) {
        // Without channels every frame aborts the decoding.
    }
    // Every width below 32 bits is left-aligned, so full scale is full scale.
    const int32_t bits = state.BitsPerSample;
    // 16 bits give 16, 24 bits give 8; 32 bits and an undeclared width give 0.
    state.Shift = bits > 0 && bits < 32 ? 32 - bits : 0;
}

// Left-aligned in 32 bits (a sample beyond its width wraps there), converted
// to float, then scaled to -1 .. 1 by an exact power of two: one pass, eight
// samples a step, the same floats as the plain expression of the tail.
void ConvertFlacSamples(float* out, const FLAC__int32* in, uint32_t count, int32_t shift) {
    const __m128i by = _mm_cvtsi32_si128(shift);
    const __m128 scale = _mm_set1_ps(0x1p-31f);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4));
        // A 16-bit sample of 16384 becomes 2^30 after the shift by 16, and 2^30 * 2^-31 is 0.5.
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(_mm_sll_epi32(a, by)), scale));
        _mm_storeu_ps(out + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(_mm_sll_epi32(b, by)), scale));
    }
    for (; i < count; ++i)
        out[i] = ZFlacSampleToFloat(in[i], shift);
}

// The bytes the stream's MD5 is taken over: the frame's samples interleaved,
// each its low bytes (the width rounded up to whole bytes), little-endian.
// Returns the byte count; out has room for channels * count * bytes + 3.
size_t PackForDigest(uint8_t* out, const FLAC__int32* const in[], uint32_t channels, uint32_t count,
                     uint32_t bytes) {
    uint32_t i = 0;
    if (bytes == 2 && channels == 2) {
        // Left goes to the low half and right to the high half of each 32-bit lane: left -1 and
        // right 1 give 0x0001FFFF, in memory FF FF 01 00. The mask removes left's sign bits, which
        // would otherwise spoil right.
        const __m128i low = _mm_set1_epi32(0xFFFF);
        for (; i + 4 <= count; i += 4) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[0] + i));
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[1] + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                             _mm_or_si128(_mm_and_si128(l, low), _mm_slli_epi32(r, 16)));
        }
    } else if (bytes == 2 && channels == 1) {
        for (; i + 8 <= count; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[0] + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[0] + i + 4));
            // Sign-extended low halves, so the saturating pack keeps them as they are.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                             _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                             _mm_srai_epi32(_mm_slli_epi32(b, 16), 16)));
        }
    }
    // Goes on behind the frames packed above; for the other layouts i is still 0 and the loop does
    // the whole frame.
    uint8_t* at = out + (size_t)i * channels * bytes;
    for (; i < count; ++i)
        for (uint32_t c = 0; c < channels; ++c) {
            // Copies four bytes whatever the width, so the last sample can spill past the end:
            // one-byte samples spill three bytes, which is why out needs the extra room.
            std::memcpy(at, &in[c][i], 4); // the byte past the width is overwritten next
            at += bytes;
        }
    return (size_t)count * channels * bytes;
}

// Two 16-bit channels, the common case, where the digest takes bytes (no
// AVX-512): each pair of samples is read once for both the bytes and the floats.
void PackAndConvertStereo16(uint8_t* packed, float* left, float* right, const FLAC__int32* const in[],
                            uint32_t count, int32_t shift) {
    const FLAC__int32* l = in[0];
    const FLAC__int32* r = in[1];
    const __m128i low = _mm_set1_epi32(0xFFFF);
    const __m128i by = _mm_cvtsi32_si128(shift);
    const __m128 scale = _mm_set1_ps(0x1p-31f);
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + 4 * i),
                         _mm_or_si128(_mm_and_si128(a, low), _mm_slli_epi32(b, 16)));
        _mm_storeu_ps(left + i, _mm_mul_ps(_mm_cvtepi32_ps(_mm_sll_epi32(a, by)), scale));
        _mm_storeu_ps(right + i, _mm_mul_ps(_mm_cvtepi32_ps(_mm_sll_epi32(b, by)), scale));
    }
    for (; i < count; ++i) {
        std::memcpy(packed + 4 * i, &l[i], 2);
        std::memcpy(packed + 4 * i + 2, &r[i], 2);
        left[i] = ZFlacSampleToFloat(l[i], shift);
        right[i] = ZFlacSampleToFloat(r[i], shift);
    }
}

// Runs once per decoded frame: checks the limit, makes room, feeds the digest with the frame's
// integers and writes the floats behind the samples already held. An abort makes libFLAC's
// processing call return false, and LoadFLAC then refuses the file.
FLAC__StreamDecoderWriteStatus FlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* data) {
    ZFlacDecodeState& state = StateOf(data);
    ZDecodedChannels& decoded = state.Decoded;
    // Frames can arrive without a STREAMINFO before them; Decoded then has no channels to write
    // to.
    if (!decoded.Started()) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    const uint32_t blocksize = frame->header.blocksize;
    // Reaching the limit exactly counts too. With a limit of 44100 and 40960 samples held, a frame
    // of 4096 would make 45056, so it is dropped whole and the load fails.
    if (decoded.Decoded() + blocksize >= state.SampleLimit) {
        state.LimitReached = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    try {
        // May move the channels to larger blocks, so Next is asked only after it.
        decoded.Reserve(blocksize);
    } catch (...) {
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const int32_t channels = decoded.ChannelCount();
    if (state.CheckMd5) {
        const uint32_t bytes = (frame->header.bits_per_sample + 7) / 8;
        // Both shortcuts write exactly two channels, so the frame and the buffer must each have
        // two; a frame's count can differ from the one STREAMINFO gave.
        const bool stereo16 = bytes == 2 && frame->header.channels == 2 && channels == 2;
        if (stereo16 && state.Digest.TakesWords()) {
            state.Digest.WriteStereo16(buffer[0], buffer[1], blocksize, state.Shift, decoded.Next(0),
                                       decoded.Next(1));
            decoded.Advance((int32_t)blocksize);
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        const size_t size = (size_t)frame->header.channels * blocksize * bytes + 3;
        try {
            if (state.Packed.size() < size) state.Packed.resize(size);
        } catch (...) {
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        if (stereo16) {
            PackAndConvertStereo16(state.Packed.data(), decoded.Next(0), decoded.Next(1), buffer, blocksize,
                                   state.Shift);
            state.Digest.Write(state.Packed.data(), (int64_t)blocksize * 4);
            decoded.Advance((int32_t)blocksize);
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        // The digest covers all of the frame's channels, including any the buffer lacks, before
        // the loop below converts those the buffer has.
        state.Digest.Write(
            state.Packed.data(),
            (int64_t)PackForDigest(state.Packed.data(), buffer, frame->header.channels, blocksize, bytes));
    }
    for (int32_t c = 0; c < channels; ++c) {
        // A frame without one of the stream's channels leaves silence in it.
        if ((uint32_t)c < frame->header.channels)
            ConvertFlacSamples(decoded.Next(c), buffer[c], blocksize, state.Shift);
        else
            platform::VectorZeroF(decoded.Next(c), (int32_t)blocksize);
    }
    // Moved on only after every channel is written, since Next adds this count for each of them.
    decoded.Advance((int32_t)blocksize);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC refuses to start without an error callback. Errors reported here are not kept; LoadFLAC
// judges by the result of the decoding and by the MD5 sum when the stream has one.
void FlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};

} // namespace

// Decodes into state and touches this buffer only after the checks have passed, so a refused file
// leaves its samples, rate and width as they were.
void ZAudioSamples::LoadFLAC(ZStream& stream, int32_t sampleLimit, bool* limitReached) {
    if (limitReached) *limitReached = false;
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder) throw ZException(ZString("Error allocating FLAC decoder."), kZErrGeneral);
    ZFlacDecodeState state;
    state.Stream = &stream;
    state.SampleLimit = sampleLimit;
    if (FLAC__stream_decoder_init_stream(decoder.get(), FlacRead, FlacSeek, FlacTell, FlacLength, FlacEof,
                                         FlacWrite, FlacMetadata, FlacError,
                                         &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw ZException(ZString("Error initializing FLAC decoder."), kZErrGeneral);
    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    // This fails only on an MD5 mismatch found by libFLAC's own check, which is off by default, so
    // its result says nothing here.
    FLAC__stream_decoder_finish(decoder.get());
    decoder.reset();
    bool intact = true;
    if (state.CheckMd5) {
        uint8_t digest[ZMD5Stream::kDigestSize];
        state.Digest.Finish(digest);
        intact = std::memcmp(digest, state.Md5, 16) == 0;
    }
    // Checked after decoding, because the values come from the metadata callback. The bounds are
    // inclusive: a rate of 11000 passes and 8000 is refused.
    const bool accepted = processed && intact && state.BitsPerSample >= 8 && state.BitsPerSample <= 64 &&
                          state.SampleRate >= 11000 && state.SampleRate <= 9999999 &&
                          state.ChannelCount >= 1 && state.ChannelCount <= 8 &&
                          state.Decoded.ChannelCount() == state.ChannelCount;
    // Set before the throw, so a caller catching the failure can tell a sound that is too long
    // from a damaged one.
    if (limitReached) *limitReached = state.LimitReached;
    if (!accepted) throw ZException(ZString("Could not load FLAC file."), kZErrGeneral);
    BitsPerSample = state.BitsPerSample;
    state.Decoded.MoveTo(*this);
}

namespace {

// An exception from the stream must not pass through libFLAC. The fatal status makes the encoder
// call fail instead, and SaveFLAC turns that into a ZException.
FLAC__StreamEncoderWriteStatus FlacEncoderWrite(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                size_t bytes, uint32_t, uint32_t, void* data) {
    if (bytes == 0) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    try {
        static_cast<ZStream*>(data)->Write(buffer, (int64_t)bytes);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
}

// libFLAC goes back to complete STREAMINFO once all samples are in. Unsupported rather than error
// lets a stream that cannot seek still be encoded; its header then keeps the values written at the
// start.
FLAC__StreamEncoderSeekStatus FlacEncoderSeek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
    try {
        static_cast<ZStream*>(data)->Seek((int64_t)offset, 0);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    }
}

FLAC__StreamEncoderTellStatus FlacEncoderTell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data) {
    try {
        *offset = (FLAC__uint64) static_cast<ZStream*>(data)->GetPosition();
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    }
}

void FlacEncoderMetadata(const FLAC__StreamEncoder*, const FLAC__StreamMetadata*, void*) {}

struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};

[[noreturn]] void ThrowEncoderFailure(const char* text, FLAC__StreamEncoder* encoder) {
    const FLAC__StreamEncoderState state = FLAC__stream_encoder_get_state(encoder);
    throw ZException(ZString::FromNarrow(text) + ZString::FromNarrow(FLAC__StreamEncoderStateString[state]),
                     kZErrGeneral);
}

// Full scale is written a little below the largest integer (32765, 8388605),
// after limiting to -1 .. +1 so that no sample wraps around.
int32_t ToFlacSample(float x, bool wide) {
    // Comparisons with NaN are false, so a NaN falls through to x == x, fails it and becomes 0.
    const float v = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : (x == x ? x : 0.0f));
    // In double, as the product can need more bits than a float holds. The cast drops the
    // fraction: 0.5 gives 4194302.5 and is stored as 4194302.
    if (wide) return (int32_t)((double)v * 8388605.0);
    return (int32_t)(int16_t)(int32_t)(v * 32765.0f);
}

} // namespace

// The settings must be made before init_stream; then the samples go through in interleaved blocks
// and finish closes the stream. Writing starts at init_stream, so a later failure leaves a partial
// file in the stream.
void ZAudioSamples::SaveFLAC(ZStream& stream) const {
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
    if (!encoder) throw ZException(ZString("Error allocating FLAC encoder."), kZErrGeneral);
    FLAC__StreamEncoder* e = encoder.get();
    const bool wide = BitsPerSample >= 24;
    // libFLAC counts the estimate in samples per channel.
    const bool set =
        FLAC__stream_encoder_set_verify(e, true) && FLAC__stream_encoder_set_compression_level(e, 8) &&
        FLAC__stream_encoder_set_channels(e, (uint32_t)ChannelCount) &&
        FLAC__stream_encoder_set_bits_per_sample(e, wide ? 24 : 16) &&
        FLAC__stream_encoder_set_sample_rate(e, (uint32_t)std::lround(SampleRate)) &&
        FLAC__stream_encoder_set_total_samples_estimate(e, (FLAC__uint64)(Length > 0 ? Length : 0));
    if (!set) throw ZException(ZString("Error initializing FLAC encoder."), kZErrGeneral);
    const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(
        e, FlacEncoderWrite, FlacEncoderSeek, FlacEncoderTell, FlacEncoderMetadata, &stream);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        throw ZException(ZString("Error initializing FLAC encoder.") +
                             ZString::FromNarrow(FLAC__StreamEncoderInitStatusString[status]),
                         kZErrGeneral);
    const int32_t channels = StoredChannels();
    // init_stream has refused a ChannelCount outside 1 to 8, so the division holds. Two channels
    // give 2048 frames a block; three give 1365 and use 4095 of the 4096 slots.
    const int32_t blockFrames = 4096 / ChannelCount;
    // A buffer whose arrays were emptied holds no frames to write.
    const int32_t length = channels == ChannelCount ? Length : 0;
    std::vector<FLAC__int32> block(4096);
    // 5000 stereo frames go out as 2048, 2048 and 904.
    for (int32_t done = 0; done < length; done += blockFrames) {
        const int32_t n = length - done < blockFrames ? length - done : blockFrames;
        for (int32_t i = 0; i < n; ++i)
            for (int32_t c = 0; c < channels; ++c)
                block[(size_t)i * channels + c] = ToFlacSample(Channels[c][done + i], wide);
        // Verifying is on, so the encoder decodes its own output and this also fails when that
        // differs from the input.
        if (!FLAC__stream_encoder_process_interleaved(e, block.data(), (uint32_t)n))
            ThrowEncoderFailure("Error encoding FLAC stream.", e);
    }
    // Encodes the samples still held for the last, shorter frame and completes STREAMINFO; without
    // it the end of the sound would be missing.
    if (!FLAC__stream_encoder_finish(e)) ThrowEncoderFailure("Error finishing FLAC stream.", e);
}
